// The read-only traversal over expressions, blocks, statements and patterns.
#include "syntax/visit.h"

namespace tether {

void Visit::visit_expr(const Expr&) {}
void Visit::visit_pat(const Pat&) {}
void Visit::visit_stmt(const Stmt&) {}
void Visit::visit_block(const Block&) {}
void Visit::visit_label(const Label& node) { visit_lifetime(node.name); }

}  // namespace tether
