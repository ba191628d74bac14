// What one field contributes to the manual-covariance impl: the expression
// that converts the owned field, the statement that checks the borrowed
// field, and the bound that the conversion needs.
#pragma once

#include <cstdint>

#include "derive/mentions.h"
#include "derive/fault.h"
#include "syntax/ast.h"
#include "variants/variants.h"

namespace tether {

// The value of field `index` in the rebuilt variant: `__binding_N`, or
// `<Ty<'static> as tether::Tetherable<'a>>::transform_owned(__binding_N)`
// when the type mentions a type parameter or a lifetime. A type that
// mentions a type parameter appends `Ty<'static>: tether::Tetherable<'a,
// Output = ..>` to `bounds`. `crate_path` is the root of the runtime's paths
// (derive/options.h). A fault in the derive raises `fault`.
void owned_conversion(const Field& field, uint32_t index, const ParamNameSet& names, const TokenSlice& crate_path,
                      Arena& arena, Scratch<WherePredicate*>& bounds, TokenStream& out, Fault& fault);

// `let _: &Ty<'a> = &<Ty<'static> as tether::Tetherable<'a>>::transform(b);`
// for a binding whose type mentions a type parameter or a lifetime;
// nothing otherwise. For a binding that holds the field itself, moved into
// it, not a reference to it, the check borrows the binding, through a pointer
// so that the borrow may last for `'a` as a borrow of the field would:
// `..::transform(unsafe { &*(&b as *const _) })`, in code that never runs. A
// check by value would let an unsizing coercion (`Cell<&'static dyn Tr>` to
// `Cell<&'a dyn Tr>`) pass for covariance. A fault in the derive raises `fault`.
void borrowed_assertion(const Binding& binding, const ParamNameSet& names, const TokenSlice& crate_path, Arena& arena,
                        TokenStream& out, Fault& fault, bool binding_owned = false);

}  // namespace tether
