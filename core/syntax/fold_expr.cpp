// The rewriting traversal over expressions, blocks, statements and patterns.
#include "syntax/fold.h"

namespace tether {

Expr* Fold::fold_expr(const Expr& node) { return const_cast<Expr*>(&node); }
Pat* Fold::fold_pat(const Pat& node) { return const_cast<Pat*>(&node); }
Stmt Fold::fold_stmt(const Stmt& node) { return node; }
Block* Fold::fold_block(const Block& node) { return const_cast<Block*>(&node); }
Label Fold::fold_label(Label node) { node.name = fold_lifetime(node.name); return node; }

}  // namespace tether
