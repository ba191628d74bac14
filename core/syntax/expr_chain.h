// Left-deep chains (internal to syntax/): binary operators, casts and the
// postfix forms hold their first operand on the left, so `1 + 1 + 1` or
// `x.f().g[0]?` nest one node per link however flat the source is. The
// printer and both traversals walk such a chain in a loop rather than by
// recursion, so its length never reaches the call stack.
#pragma once

#include "syntax/ast.h"

namespace tether {

// Whether the node is a link of a chain: it has a left operand.
inline bool is_chain_link(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Binary: case ExprKind::Cast: case ExprKind::Await: case ExprKind::Call:
    case ExprKind::Field: case ExprKind::Index: case ExprKind::MethodCall: case ExprKind::Try:
      return true;
    default:
      return false;
  }
}

// The left operand's slot of a chain link.
inline Expr*& chain_left(Expr& link) {
  switch (link.kind) {
    case ExprKind::Binary: return static_cast<ExprBinary&>(link).left;
    case ExprKind::Cast: return static_cast<ExprCast&>(link).expr;
    case ExprKind::Await: return static_cast<ExprAwait&>(link).base;
    case ExprKind::Call: return static_cast<ExprCall&>(link).func;
    case ExprKind::Field: return static_cast<ExprField&>(link).base;
    case ExprKind::Index: return static_cast<ExprIndex&>(link).expr;
    case ExprKind::MethodCall: return static_cast<ExprMethodCall&>(link).receiver;
    default: return static_cast<ExprTry&>(link).expr;
  }
}

inline const Expr* chain_left(const Expr& link) { return chain_left(const_cast<Expr&>(link)); }

}  // namespace tether
