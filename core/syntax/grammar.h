// Facts of Rust's grammar that the derive's output depends on: where a node
// starts.
#pragma once

#include "syntax/ast.h"
#include "syntax/print.h"

namespace tether {

// The span of the first token the node prints as, or the call-site span for
// a node that prints nothing. It stands for the span of the whole node: the
// compiler's spans cannot be joined into one that reaches to the last token.
template <class Node>
Span first_span(const Node& node) {
  TokenStream printed;
  print(node, printed);
  return printed.empty() ? Span::call_site() : printed.trees.front().span;
}

// A generic parameter list starts at its `<`: no need to print it.
inline Span first_span(const Generics& node) { return node.lt.present() ? node.lt.span() : Span::call_site(); }

}  // namespace tether
