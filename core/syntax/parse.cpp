// The parser's public face (parse.h): each `parse_` function parses one
// production and refuses anything left over.
#include "syntax/parse.h"

#include "syntax/parser.h"

namespace tether {

namespace {

// Runs one production over a fresh parser and accepts its node only if no tokens remain. `error`
// should come in empty, since a message already there suppresses the fallback below.
template <class Node, class Production>
Node* parse_all(TokenSlice tokens, Arena& arena, Error& error, Production&& production) {
  Parser parser(tokens, arena, error);
  Node* node = production(parser);
  if (!node) {
    // A production may return null without reporting anything; the fallback keeps such a failure
    // from leaving `error` empty.
    if (error.empty()) parser.fail(parser.next_span(), "unexpected token");
    return nullptr;
  }
  // For `u8 u8` parsed as a type, the first `u8` yields a node, but the second is still there and
  // becomes the error's token.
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

bool parse_single_ident(TokenSlice tokens, Ident& out) {
  // A fragment (`$p:path`, `$m:meta`) that is one identifier arrives in an
  // invisible group.
  while (tokens.size > 0 && tokens[0].kind == TokenKind::Group && tokens[0].delimiter == Delimiter::None &&
         tokens[0].next(0) == tokens.size)
    tokens = tokens.group_contents(0);
  // Empty input, or an empty invisible group, ends here with size 0 before `tokens[0]` is read.
  // `out` is written only on success.
  if (tokens.size != 1 || tokens[0].kind != TokenKind::Ident) return false;
  out = Ident{tokens[0].text, tokens[0].span, tokens[0].raw};
  return true;
}

bool make_lifetime(tether::StringView text, Span span, Lifetime& out) {
  // Two bytes at least, so `name[0]` below exists; a lone apostrophe is refused.
  if (text.size() < 2 || text[0] != '\'') return false;
  tether::StringView name = text.substr(1);
  const unsigned char first = static_cast<unsigned char>(name[0]);
  // `| 0x20` folds ASCII upper case to lower: `A` (0x41) becomes `a` (0x61). Bytes from 0x80 up
  // pass without UTF-8 decoding.
  if (!(first == '_' || first >= 0x80 || ((first | 0x20) >= 'a' && (first | 0x20) <= 'z'))) return false;
  // Digits are allowed after the first character: `'a1` passes, `'1a` has already failed, and
  // `'a'` fails at its closing apostrophe.
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(u == '_' || u >= 0x80 || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z'))) return false;
  }
  out.apostrophe = span;
  out.ident = Ident{name, span, false};
  return true;
}

}  // namespace tether
