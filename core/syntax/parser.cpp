/*
 * A cursor walks one level of a flat token array, in which a group's header is followed by its
 * contents and `next` gives the index just past a whole tree. Peeks leave the cursor where it is,
 * the eat functions move it only on a match, and the expect functions also record an error when
 * the match fails. Reads stop at `end_`, which entering a group narrows to that group's end.
 * Copies of a parser have their own cursor but share the arena and the error.
 */
#include "syntax/parser.h"

#include "syntax/parse.h"

namespace tether {

namespace {

// Reserved words of the 2021 edition, and `$crate` (a macro's own crate,
// one identifier as rustc hands it over), grouped by length so a lookup
// compares against a handful of words at most. `async`, `await`, `dyn` and
// `try` are names in edition 2015: rustc hands them over only where that
// edition allows them, so the grammar reads them as keywords only where a
// keyword can stand.
constexpr tether::StringView kReservedByLength[][14] = {
    {},
    {},
    {"as", "do", "fn", "if", "in"},
    {"box", "for", "let", "mod", "mut", "pub", "ref", "use"},
    {"Self", "else", "enum", "impl", "loop", "move", "priv", "self", "true", "type"},
    {"break", "const", "crate", "false", "final", "macro", "match", "super", "trait", "where", "while", "yield"},
    {"$crate", "become", "extern", "return", "static", "struct", "typeof", "unsafe"},
    {"unsized", "virtual"},
    {"abstract", "continue", "override"},
};

// The text's length picks the row, so a word added to the table must go in the row of its length.
// Nine characters or more is past the last row and cannot be reserved.
bool is_reserved(tether::StringView text) {
  if (text.size() >= (sizeof kReservedByLength / sizeof kReservedByLength[0])) return false;
  for (tether::StringView word : kReservedByLength[text.size()]) {
    // Rows with fewer than 14 words are padded with empty views, so the first empty one ends the
    // row.
    if (word.empty()) break;
    if (word == text) return true;
  }
  return false;
}

}  // namespace

Parser::Parser(TokenSlice tokens, Arena& arena, Error& error, Span end_span)
    : data_(tokens.data), pos_(0), end_(tokens.size), end_span_(end_span), arena_(arena), error_(error) {}

const TokenTree* Parser::peek(unsigned n) const {
  // Hops over whole trees, so a group counts as one however much it holds. Running out of trees
  // before `n` gives null.
  uint32_t at = pos_;
  for (unsigned i = 0; i < n && at < end_; ++i) at = data_[at].next(at);
  return at < end_ ? &data_[at] : nullptr;
}

TokenSlice Parser::slice_from(uint32_t start) const { return {data_ + start, pos_ - start}; }

TokenSlice Parser::take_rest() {
  TokenSlice rest{data_ + pos_, end_ - pos_};
  pos_ = end_;
  return rest;
}

TokenSlice Parser::take_tree() {
  const uint32_t start = pos_;
  // At the end the cursor stays put and the slice comes back empty.
  if (!at_end()) pos_ = data_[pos_].next(pos_);
  return slice_from(start);
}

// The spacing of the last character is not looked at, so `:` also matches the first half of `::`.
// A caller that must tell the two apart has to test for the longer operator first.
bool Parser::peek_punct(tether::StringView op, unsigned n) const {
  const TokenTree* first = peek(n);
  if (!first) return false;
  uint32_t at = static_cast<uint32_t>(first - data_);
  for (size_t i = 0; i < op.size(); ++i, ++at) {
    if (at >= end_ || !data_[at].is_punct(op[i])) return false;
    if (i + 1 < op.size() && data_[at].spacing != Spacing::Joint) return false;
  }
  return true;
}

bool Parser::eat_punct(tether::StringView op, Punct& out) {
  if (!peek_punct(op)) return false;
  // `out` is written only after the whole operator has matched, with one span for each character.
  out.op = op;
  for (size_t i = 0; i < op.size(); ++i) out.spans[i] = data_[pos_++].span;
  return true;
}

bool Parser::eat_punct(tether::StringView op) {
  Punct ignored;
  return eat_punct(op, ignored);
}

bool Parser::expect_punct(tether::StringView op, Punct& out) {
  if (eat_punct(op, out)) return true;
  Text what = "`";
  what += op;
  what += "`";
  return fail_expected(what);
}

bool Parser::peek_ident(unsigned n) const {
  const TokenTree* t = peek(n);
  return t && t->kind == TokenKind::Ident;
}

bool Parser::peek_keyword(tether::StringView kw, unsigned n) const {
  const TokenTree* t = peek(n);
  return t && t->is_ident(kw);
}

bool Parser::eat_keyword(tether::StringView kw, Ident& out) {
  if (!peek_keyword(kw)) return false;
  out = take_ident();
  return true;
}

bool Parser::eat_keyword(tether::StringView kw) {
  Ident ignored;
  return eat_keyword(kw, ignored);
}

bool Parser::expect_keyword(tether::StringView kw, Ident& out) {
  if (eat_keyword(kw, out)) return true;
  Text what = "`";
  what += kw;
  what += "`";
  return fail_expected(what);
}

bool Parser::peek_plain_ident(unsigned n) const {
  const TokenTree* t = peek(n);
  // A raw identifier passes even when its text is a reserved word, so `r#type` can serve as a
  // name.
  return t && t->kind == TokenKind::Ident && (t->raw || !is_reserved(t->text));
}

bool Parser::peek_path_keyword(unsigned n) const {
  const TokenTree* t = peek(n);
  return t && (t->is_ident("self") || t->is_ident("Self") || t->is_ident("super") || t->is_ident("crate") ||
               t->is_ident("$crate"));
}

bool Parser::expect_plain_ident(Ident& out, tether::StringView what) {
  if (!peek_plain_ident()) return fail_expected(what);
  out = take_ident();
  return true;
}

// Checks neither the kind nor the end of the level, so a peek must have found an identifier first.
Ident Parser::take_ident() {
  const TokenTree& t = data_[pos_++];
  return Ident{t.text, t.span, t.raw};
}

// Looks through the invisible groups in a loop: however deeply they nest,
// a lookahead takes no stack.
bool Parser::peek_lifetime(unsigned n) const {
  const TokenTree* t = peek(n);
  if (!t) return false;
  uint32_t at = static_cast<uint32_t>(t - data_);
  if (t->kind != TokenKind::Group) {
    return t->is_punct('\'') && t->spacing == Spacing::Joint && at + 1 < end_ && data_[at + 1].kind == TokenKind::Ident;
  }
  // `$l:lifetime`: invisible groups, each holding just the next, around the two tokens.
  while (data_[at].kind == TokenKind::Group && data_[at].delimiter == Delimiter::None && data_[at].descendants > 0) {
    // With groups at 0 and 1 and the lifetime at 2 and 3, the group at 1 ends at 4 like its
    // parent, so the loop steps in. The apostrophe at 2 ends at 3, not 4, so the two tokens are
    // tested there. An empty group or a single other token ends the loop with false.
    const uint32_t inner = at + 1;
    if (data_[inner].next(inner) != data_[at].next(at)) {
      return data_[at].descendants == 2 && data_[inner].is_punct('\'') && data_[inner].spacing == Spacing::Joint &&
             data_[inner + 1].kind == TokenKind::Ident;
    }
    at = inner;
  }
  return false;
}

bool Parser::expect_lifetime(Lifetime& out) {
  if (!peek_lifetime()) return fail_expected("lifetime");
  // Steps in one group per call, and each counts as a nesting level. A lifetime the lookahead
  // accepted can therefore still be refused here for nesting too deep.
  if (peek_invisible()) return through_invisible([&] { return expect_lifetime(out); });
  out.apostrophe = data_[pos_++].span;
  out.ident = take_ident();
  return true;
}

bool Parser::peek_literal(unsigned n) const {
  const TokenTree* t = peek(n);
  return t && t->kind == TokenKind::Literal;
}

Literal Parser::take_literal() {
  const TokenTree& t = data_[pos_++];
  return Literal{t.text, t.span, t.source, t.literal_kind};
}

bool Parser::peek_group(Delimiter delimiter, unsigned n) const {
  const TokenTree* t = peek(n);
  return t && t->kind == TokenKind::Group && t->delimiter == delimiter;
}

// The tree `n` ahead must be a group, since the result of `peek` is used unchecked. The copy
// writes to the same error as this parser, so a failing parse on it would fail this one too.
Parser Parser::inside_invisible(unsigned n) const {
  Parser inner(*this);
  const TokenTree* group = peek(n);
  const uint32_t at = static_cast<uint32_t>(group - data_);
  inner.pos_ = at + 1;
  inner.end_ = group->next(at);
  inner.end_span_ = group->close;
  return inner;
}

bool Parser::fail(Span span, Text text) {
  // The first error wins and later ones are dropped. The result is false in either case, so
  // callers can return the call directly.
  if (error_.empty()) error_ = Error::at(span, static_cast<Text&&>(text));
  return false;
}

Span Parser::next_span() const {
  const TokenTree* t = peek();
  if (!t) return end_span_;
  return t->kind == TokenKind::Group ? t->open : t->span;
}

bool Parser::fail_at(const TokenTree* tree, Text text) {
  // Inside a group `end_span_` is the closing delimiter, so a missing comma there reads
  // "unexpected end of input, expected `,`" at that delimiter.
  if (!tree) return fail(end_span_, Text("unexpected end of input, ") + text);
  return fail(tree->kind == TokenKind::Group ? tree->open : tree->span, static_cast<Text&&>(text));
}

bool Parser::fail_expected(tether::StringView what) {
  Text text = "expected ";
  text += what;
  return fail_at(peek(), static_cast<Text&&>(text));
}

Parser::Nest::Nest(Parser& parser, bool counts_level)
    : parser_(parser), counts_level_(counts_level), ok_(!counts_level || ++parser.depth_ <= kMaxNesting) {
  if (ok_) return;
  Text message = "nesting too deep: the item nests more than ";
  message.append_decimal(kMaxNesting);
  parser.fail(parser.next_span(), message + " levels");
  // Tells `attempt` to keep this error and not rewind for another reading.
  parser.too_deep_ = true;
}

Parser::Nest::~Nest() {
  if (counts_level_) --parser_.depth_;
}

}  // namespace tether
