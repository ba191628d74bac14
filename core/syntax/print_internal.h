// Helpers shared by the printer's families (internal to syntax/).
#pragma once

#include "syntax/print.h"

namespace tether {

// Opens a group with the node's delimiter spans (call-site where absent).
uint32_t open_delim(const Delim& delim, Delimiter fallback, TokenStream& out);
inline void close_delim(uint32_t header, TokenStream& out) { out.close_group(header); }

// Prints each element and the separator that followed it as written.
template <class T>
void print_punctuated(const Punctuated<T>& list, TokenStream& out) {
  for (const auto& pair : list.pairs) {
    print(pair.value, out);
    print(pair.sep, out);
  }
}

template <class T>
void print_all(List<T> list, TokenStream& out) {
  for (const auto& item : list) print(item, out);
}

// A generic list with its lifetimes first: each set in written order, each
// element with the separator that followed it; a call-site `,` goes after
// the last lifetime when it had none and other elements follow.
template <class T, class IsLifetime>
void print_lifetimes_first(const Punctuated<T>& list, IsLifetime&& is_lifetime, TokenStream& out) {
  bool any_lifetime = false;
  bool last_separated = false;
  bool others = false;
  for (const auto& pair : list.pairs) {
    if (!is_lifetime(pair.value)) {
      others = true;
      continue;
    }
    print(pair.value, out);
    print(pair.sep, out);
    any_lifetime = true;
    last_separated = pair.sep.present();
  }
  if (any_lifetime && !last_separated && others)
    out.push(TokenTree::punctuation(',', Spacing::Alone, Span::call_site()));
  for (const auto& pair : list.pairs) {
    if (is_lifetime(pair.value)) continue;
    print(pair.value, out);
    print(pair.sep, out);
  }
}

// How to print an expression's trees: with `held` (the node's own or its
// fold) in place of its held pieces, each loose group as a parenthesis or
// as it is. With `record`, each piece's start and size become its place
// in the output, and `loose_kept` collects where the loose groups kept as
// groups are.
struct ExprPrint {
  List<Held> held;
  bool record = false;
  bool loose_groups_parenthesized = false;
  Scratch<uint32_t>* loose_kept = nullptr;
};
void print_expr(const Expr& node, const ExprPrint& how, TokenStream& out);

}  // namespace tether
