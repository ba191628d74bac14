// The printer: syntax nodes back to token trees. Tokens keep the spans they
// were parsed with; a multi-character operator prints with all but its last
// character joint; groups print as groups of their delimiter; tokens kept
// unparsed (macro arguments, expressions) print as received; absent
// tokens and null nodes print nothing.
// In an angle-bracketed argument list the lifetime
// arguments print first (a `,` with the call-site span is inserted after the
// last of them when it had none and other arguments follow).
#pragma once

#include "syntax/ast.h"

namespace tether {

void print(const DeriveInput& node, TokenStream& out);
void print(const Attribute& node, TokenStream& out);
void print(const Visibility& node, TokenStream& out);
void print(const Generics& node, TokenStream& out);  // `<...>` only, no where clause
void print(const GenericParam& node, TokenStream& out);
void print(const TypeParam& node, TokenStream& out);
void print(const WhereClause& node, TokenStream& out);
void print(const WherePredicate& node, TokenStream& out);
void print(const TypeParamBound& node, TokenStream& out);
void print(const Fields& node, TokenStream& out);
void print(const Field& node, TokenStream& out);
void print(const Variant& node, TokenStream& out);
void print(const Type& node, TokenStream& out);
void print(const Path& node, TokenStream& out);
void print(const GenericArg& node, TokenStream& out);
void print(const AngleBracketedArgs& node, TokenStream& out);
void print(const QSelf& node, TokenStream& out);           // `<T as Trait>`
void print(const BoundLifetimes& node, TokenStream& out);  // `for<'a>`
void print(const ReturnType& node, TokenStream& out);      // `-> T`, or nothing
void print(const Macro& node, TokenStream& out);           // path `!` and the tokens in their group
void print(const Expr& node, TokenStream& out);            // its tokens as held
void print(const Ident& node, TokenStream& out);
void print(const Lifetime& node, TokenStream& out);
void print(const Punct& node, TokenStream& out);
void print(const Literal& node, TokenStream& out);

// Pointer-holding lists and nodes print through these, so templates can
// interpolate either form.
template <class T>
void print(const T* node, TokenStream& out) {
  if (node) print(*node, out);
}

}  // namespace tether
