// Helpers shared by the fuzz targets: turning a token stream into Rust text
// that the lexer can read back, and a canonical form of a stream (spans
// aside) to compare the two.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "source/dump.h"
#include "tokens/token.h"

namespace tether::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "property violated: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// Tokens separated by spaces, a joint punctuation character glued to what
// follows; a string literal made by the derive is written escaped; a group
// without delimiters writes only its contents.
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
        out += tree.literal_kind == LiteralKind::NewString ? string_literal(tree.text) : std::string(tree.text);
        break;
      case TokenKind::Punct:
        out += tree.punct;
        glue = tree.spacing == Spacing::Joint;
        break;
      case TokenKind::Group: {
        static constexpr const char* kOpen[] = {"(", "[", "{", ""};
        static constexpr const char* kClose[] = {")", "]", "}", ""};
        const auto d = static_cast<int>(tree.delimiter);
        out += kOpen[d];
        out += ' ';
        render(trees.group_contents(i), out);
        out += ' ';
        out += kClose[d];
        break;
      }
    }
  }
}

inline std::string render(TokenSlice trees) {
  std::string out;
  render(trees, out);
  return out;
}

// One line per token; a group as its delimiter, its contents and `end`;
// groups without delimiters are flattened. A punctuation character is
// marked joint only when a punctuation character follows it directly, the
// one place where spacing changes what the compiler reads.
class Canonical {
 public:
  explicit Canonical(bool spacing = true) : spacing_(spacing) {}

  std::string of(TokenSlice trees) {
    out_.clear();
    pending_ = false;
    walk(trees);
    flush(false);
    return out_;
  }

 private:
  bool spacing_;
  std::string out_;
  bool pending_ = false;  // a punctuation character waits for what follows
  char pending_char_ = 0;
  bool pending_joint_ = false;

  void flush(bool next_is_punct) {
    if (!pending_) return;
    out_ += "punct ";
    out_ += pending_char_;
    out_ += (spacing_ && pending_joint_ && next_is_punct) ? " joint\n" : "\n";
    pending_ = false;
  }

  void walk(TokenSlice trees) {
    for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) {
      const TokenTree& tree = trees[i];
      if (tree.kind == TokenKind::Group && tree.delimiter == Delimiter::None) {
        walk(trees.group_contents(i));
        continue;
      }
      flush(tree.kind == TokenKind::Punct);
      switch (tree.kind) {
        case TokenKind::Ident:
          out_ += tree.raw ? "ident r#" : "ident ";
          out_ += tree.text;
          out_ += '\n';
          break;
        case TokenKind::Literal:
          out_ += "literal ";
          out_ += tree.literal_kind == LiteralKind::NewString ? string_literal(tree.text) : std::string(tree.text);
          out_ += '\n';
          break;
        case TokenKind::Punct:
          pending_ = true;
          pending_char_ = tree.punct;
          pending_joint_ = tree.spacing == Spacing::Joint;
          break;
        case TokenKind::Group:
          out_ += "group ";
          out_ += "([{"[static_cast<int>(tree.delimiter)];
          out_ += '\n';
          walk(trees.group_contents(i));
          flush(false);
          out_ += "end\n";
          break;
      }
    }
  }
};

inline std::string canonical(TokenSlice trees) { return Canonical().of(trees); }
// The same without spacing: the tokens and their nesting only.
inline std::string canonical_tokens(TokenSlice trees) { return Canonical(false).of(trees); }

}  // namespace tether::fuzz
