// Printing of expressions, blocks, statements and patterns.
#include "syntax/print_util.h"

namespace tether {

void print(const Expr&, TokenStream&) {}
void print(const Pat&, TokenStream&) {}
void print(const Stmt&, TokenStream&) {}
void print(const Block&, TokenStream&) {}

}  // namespace tether
