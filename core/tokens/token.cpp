/*
 * Builds single trees and keeps the bookkeeping that lets a flat vector nest. Opening a group
 * pushes a header and returns its index, the caller pushes the contents, and closing by that index
 * writes the count that sibling steps rely on. Until then the count is 0, so the contents would
 * read as siblings.
 */
#include "tokens/token.h"

namespace tether {

TokenTree TokenTree::ident(tether::StringView text, Span span, bool raw) {
  TokenTree t;
  t.kind = TokenKind::Ident;
  t.text = text;
  t.span = span;
  t.raw = raw;
  return t;
}

TokenTree TokenTree::punctuation(char ch, Spacing spacing, Span span) {
  TokenTree t;
  t.kind = TokenKind::Punct;
  t.punct = ch;
  t.spacing = spacing;
  t.span = span;
  return t;
}

TokenTree TokenTree::literal(tether::StringView text, Span span, uint32_t source) {
  TokenTree t;
  t.kind = TokenKind::Literal;
  t.text = text;
  t.span = span;
  t.source = source;
  return t;
}

TokenTree TokenTree::new_string(tether::StringView value, Span span) {
  TokenTree t = literal(value, span);
  t.literal_kind = LiteralKind::NewString;
  return t;
}

TokenTree TokenTree::group(Delimiter delimiter, Span span, Span open, Span close) {
  TokenTree t;
  t.kind = TokenKind::Group;
  t.delimiter = delimiter;
  t.span = span;
  t.open = open;
  t.close = close;
  return t;
}

void TokenTrees::resize(size_t count) {
  if (count < size()) size_ = count;
  reserve(count);
  while (size() < count) push_back(TokenTree{});
}

uint32_t TokenStream::open_group(Delimiter delimiter, Span span, Span open, Span close) {
  trees.push_back(TokenTree::group(delimiter, span, open, close));
  return size() - 1;
}

// With the header at 1 and two trees after it, size is 4 and the count is 4 - 1 - 1 = 2.
void TokenStream::close_group(uint32_t header) { trees[header].descendants = size() - header - 1; }

uint32_t count_top_level(TokenSlice slice) {
  uint32_t count = 0;
  // For `a (b c) d` the index goes 0, 1, 4, 5, which counts 3.
  for (uint32_t i = 0; i < slice.size; i = slice[i].next(i)) ++count;
  return count;
}

}  // namespace tether
