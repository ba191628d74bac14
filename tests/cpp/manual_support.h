// Helpers shared by the suites of the manual-covariance form: Rust text in
// (lexed and parsed), token streams out as single-spaced Rust text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "syntax/parse.h"
#include "tokens/arena.h"
#include "tokens/lexer.h"
#include "tokens/token.h"

namespace tether::testing {

// One piece of source text with everything that its tokens and nodes
// refer to.
struct Source {
  std::string text;
  Arena arena;
  TokenStream tokens;
  SourceMap spans;

  explicit Source(std::string_view source) : text(source) {
    LexError error;
    EXPECT_TRUE(lex(text, arena, tokens, spans, error)) << error.message << " in: " << text;
  }

  const Type* type() {
    Error error;
    const Type* parsed = parse_type(tokens.slice(), arena, error);
    EXPECT_NE(parsed, nullptr) << (error.empty() ? "" : error.messages[0].text) << " in: " << text;
    return parsed;
  }

  const DeriveInput* item() {
    Error error;
    const DeriveInput* parsed = parse_derive_input(tokens.slice(), arena, error);
    EXPECT_NE(parsed, nullptr) << (error.empty() ? "" : error.messages[0].text) << " in: " << text;
    return parsed;
  }

  // Column (from 0) at which a span of this source starts; -1 if unknown.
  int column_of(Span span) const {
    const SourceRange* range = spans.find(span);
    return range ? static_cast<int>(range->start.column) : -1;
  }
};

// The identifiers of the item's type parameters, in order.
inline std::vector<Ident> type_param_names(const DeriveInput& item) {
  std::vector<Ident> names;
  for (const auto& pair : item.generics.params.pairs) {
    if (pair.value->kind == GenericParamKind::Type) names.push_back(pair.value->type->ident);
  }
  return names;
}

// Tokens separated by single spaces; a joint punctuation character is
// written directly before the token that follows it (`::`, `'a`, `>>`);
// a group is its delimiters around its contents, `()` when empty.
inline void render(TokenSlice trees, std::string& out) {
  bool glue = true;
  for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) {
    const TokenTree& tree = trees[i];
    if (!glue) out += ' ';
    glue = false;
    switch (tree.kind) {
      case TokenKind::Ident:
        if (tree.raw) out += "r#";
        out += tree.text;
        break;
      case TokenKind::Literal:
        if (tree.literal_kind == LiteralKind::NewString) {
          out += '"';
          out += tree.text;
          out += '"';
        } else {
          out += tree.text;
        }
        break;
      case TokenKind::Punct:
        out += tree.punct;
        glue = tree.spacing == Spacing::Joint;
        break;
      case TokenKind::Group: {
        static constexpr const char* kOpen[] = {"(", "[", "{", "<none>"};
        static constexpr const char* kClose[] = {")", "]", "}", "</none>"};
        const int d = static_cast<int>(tree.delimiter);
        out += kOpen[d];
        if (tree.descendants > 0) {
          out += ' ';
          render(trees.group_contents(i), out);
          out += ' ';
        }
        out += kClose[d];
        break;
      }
    }
  }
}

inline std::string rust_text(TokenSlice trees) {
  std::string out;
  render(trees, out);
  return out;
}

inline std::string rust_text(const TokenStream& stream) { return rust_text(stream.slice()); }

}  // namespace tether::testing
