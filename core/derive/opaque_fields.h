// Field types that the manual-covariance impl refuses because it cannot see
// the lifetimes they hold: a macro in type position (`ty!(Cell<&'x dyn D>)`)
// and an associated type of `Self` or of a type parameter (`T::Assoc`,
// `<Self as Tr>::Assoc`), and `Self` itself, which an alias can hide such an
// associated type behind (`Alias<Self>` for `<Vec<Self> as Tr>::Assoc`). Such a field would be moved unchecked while
// its type at `'static` may coerce by value to one at `'a` that is not a subtype of it.
#pragma once

#include "derive/mentions.h"
#include "syntax/ast.h"
#include "syntax/error.h"

namespace tether {

// Sets `error` at the first token of the first such type, fields in
// declaration order and the outermost type first within a field, and
// returns false; true when there is none. Expressions inside the types (array
// lengths, const arguments) are not looked into.
bool refuse_opaque_field_types(const DeriveInput& input, const ParamNameSet& names, Error& error);

}  // namespace tether
