// The lexer: Rust source text to token trees, exactly as rustc presents an
// item's tokens to a derive (spacing, lifetimes, doc comments turned into
// doc attributes). Every token gets a fresh span handle whose source range
// is recorded in a SourceMap, so spans can be shown as file positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/arena.h"
#include "tokens/token.h"

namespace tether {

// Line from 1, column from 0, counted in characters (not bytes).
struct SourcePos {
  uint32_t line = 1;
  uint32_t column = 0;
};

struct SourceRange {
  SourcePos start;
  SourcePos end;
};

// Positions of the spans that the lexer hands out: handle N is ranges[N - 1].
struct SourceMap {
  std::vector<SourceRange> ranges;

  Span add(SourceRange range);
  // The range a span reports (a located-at span reports its input span);
  // nullptr for the call-site span or a handle this map did not make.
  const SourceRange* find(Span span) const;
};

struct LexError {
  std::string message;
  SourcePos pos;
};

// Lexes `source` into `out`. Texts of the tokens point into `source` or into
// `arena` (for doc-comment strings), so both must outlive `out`.
// Returns false, with `error` set, on malformed text.
bool lex(std::string_view source, Arena& arena, TokenStream& out, SourceMap& spans, LexError& error);

}  // namespace tether
