// Facts of Rust's grammar that the derive's output depends on: where a node
// starts, and which expressions need no parentheses among operators.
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

// Whether the expression reads the same whatever operators stand around it.
inline bool stands_alone(const Expr& node) {
  // clang-format off
  switch (node.kind) {
    case ExprKind::Lit: case ExprKind::Path: case ExprKind::Block: case ExprKind::Const: case ExprKind::Unsafe:
    case ExprKind::Paren: case ExprKind::Tuple: case ExprKind::Array: case ExprKind::Repeat: case ExprKind::Macro:
    case ExprKind::Struct: case ExprKind::Infer: case ExprKind::Call: case ExprKind::MethodCall:
    case ExprKind::Field: case ExprKind::Index: case ExprKind::Try: case ExprKind::Await:
      return true;
    case ExprKind::Group: return stands_alone(*static_cast<const ExprGroup&>(node).expr);
    case ExprKind::Assign: case ExprKind::Async: case ExprKind::Binary: case ExprKind::Break:
    case ExprKind::Cast: case ExprKind::Closure: case ExprKind::Continue: case ExprKind::ForLoop:
    case ExprKind::If: case ExprKind::Let: case ExprKind::Loop: case ExprKind::Match:
    case ExprKind::Range: case ExprKind::RawAddr: case ExprKind::Reference: case ExprKind::Return:
    case ExprKind::TryBlock: case ExprKind::Unary: case ExprKind::While: case ExprKind::Yield:
      return false;
  }
  // clang-format on
  return false;
}

}  // namespace tether
