// Left-deep chains (internal to syntax/): binary operators, casts and the
// postfix forms hold their first operand on the left, so `1 + 1 + 1` or
// `x.f().g[0]?` nest one node per link however flat the source is. The
// printer and both traversals walk such a chain in a loop rather than by
// recursion, so its length never reaches the call stack.
#pragma once

#include "syntax/ast.h"

namespace tether {

// The left operand's slot of a chain link, or nullptr for another node.
inline Expr** chain_left_slot(Expr& node) {
  switch (node.kind) {
#define TETHER_LINK_CASE(kind, node_type, left) \
  case ExprKind::kind: return &static_cast<node_type&>(node).left;
    TETHER_EXPR_LINKS(TETHER_LINK_CASE)
#undef TETHER_LINK_CASE
#define TETHER_NON_LINK_CASE(kind, node_type) \
  case ExprKind::kind: return nullptr;
    TETHER_EXPR_NON_LINKS(TETHER_NON_LINK_CASE)
#undef TETHER_NON_LINK_CASE
  }
  return nullptr;
}

// Whether the node is a link of a chain: it has a left operand.
inline bool is_chain_link(const Expr& node) { return chain_left_slot(const_cast<Expr&>(node)) != nullptr; }

// The left operand's slot of a chain link.
inline Expr*& chain_left(Expr& link) { return *chain_left_slot(link); }

inline const Expr* chain_left(const Expr& link) { return chain_left(const_cast<Expr&>(link)); }

}  // namespace tether
