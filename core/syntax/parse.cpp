// The parser's public entry points: each parses one production and refuses
// anything left over.
#include "syntax/parse.h"

#include "syntax/parser.h"

namespace tether {

namespace {

template <class Node, class Production>
Node* parse_all(TokenSlice tokens, Arena& arena, Error& error, Production&& production) {
  Parser parser(tokens, arena, error);
  Node* node = production(parser);
  if (!node) {
    if (error.empty()) parser.fail(parser.next_span(), "unexpected token");
    return nullptr;
  }
  if (!parser.at_end()) {
    parser.fail_at(parser.peek(), "unexpected token");
    return nullptr;
  }
  return node;
}

}  // namespace

DeriveInput* parse_derive_input(TokenSlice tokens, Arena& arena, Error& error) {
  return parse_all<DeriveInput>(tokens, arena, error, [](Parser& p) { return p.derive_input(); });
}

WherePredicate* parse_where_predicate(TokenSlice tokens, Arena& arena, Error& error) {
  return parse_all<WherePredicate>(tokens, arena, error, [](Parser& p) { return p.where_predicate(); });
}

Type* parse_type(TokenSlice tokens, Arena& arena, Error& error) {
  return parse_all<Type>(tokens, arena, error, [](Parser& p) { return p.type(); });
}

Expr* parse_expr(TokenSlice tokens, Arena& arena, Error& error) {
  return parse_all<Expr>(tokens, arena, error, [](Parser& p) { return p.expr(); });
}

}  // namespace tether
