// Expressions, blocks, statements and patterns.
#include "syntax/parser.h"

namespace tether {

Expr* Parser::expr() { fail_expected("expression"); return nullptr; }
Expr* Parser::expr_no_struct() { return expr(); }
Expr* Parser::const_arg() { return expr(); }
Block* Parser::block() { fail_expected("block"); return nullptr; }
bool Parser::stmt(Stmt&) { return fail_expected("statement"); }
Pat* Parser::pat() { fail_expected("pattern"); return nullptr; }
Pat* Parser::pat_no_top_alt() { return pat(); }
Label Parser::label() { return {}; }

}  // namespace tether
