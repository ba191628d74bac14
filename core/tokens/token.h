// The token model: what the compiler hands a derive and takes back.
// A stream is a flat vector of token trees in preorder; a group is followed
// by its descendants and records how many there are, so streams nest to any
// depth without recursion and slices of a stream copy without fix-ups.
// Texts are views: their storage (the input buffer, static template text or
// an Arena) must outlive every stream that refers to it.
#pragma once

#include <cstdint>
#include "util/arena.h"
#include "util/string_view.h"

namespace tether {

// An opaque source position. 0 is the call-site span; any other value is a
// handle given out by whoever produced the input (the C ABI or the lexer).
// The top bit marks a span that resolves at the call site but is reported at
// the input span it carries.
struct Span {
  uint32_t bits = 0;

  static constexpr uint32_t kLocatedAt = 0x8000'0000u;

  static constexpr Span call_site() { return Span{}; }
  static constexpr Span input(uint32_t handle) { return Span{handle}; }
  // A call-site span reported at this span's position.
  constexpr Span call_site_located_at() const { return Span{bits == 0 ? 0u : (bits | kLocatedAt)}; }

  constexpr bool is_call_site() const { return bits == 0; }
  constexpr bool is_located_at() const { return (bits & kLocatedAt) != 0; }
  // The input handle whose position the span reports, 0 for none.
  constexpr uint32_t handle() const { return bits & ~kLocatedAt; }

  friend constexpr bool operator==(Span, Span) = default;
};

enum class TokenKind : uint8_t { Ident, Punct, Literal, Group };
enum class Spacing : uint8_t { Alone, Joint };
enum class Delimiter : uint8_t { Parenthesis, Bracket, Brace, None };

// How a literal reaches the output: as written (its text is the literal's
// source form), or as a new string literal whose text is the string's value,
// which the consumer escapes.
enum class LiteralKind : uint8_t { AsWritten, NewString };

constexpr uint32_t kNoSource = 0xFFFF'FFFFu;

struct TokenTree {
  TokenKind kind = TokenKind::Ident;
  bool raw = false;                              // Ident: written r#name
  Spacing spacing = Spacing::Alone;              // Punct
  Delimiter delimiter = Delimiter::Parenthesis;  // Group
  LiteralKind literal_kind = LiteralKind::AsWritten;
  char punct = 0;               // Punct: the character
  uint32_t descendants = 0;     // Group: number of trees inside, at any depth
  uint32_t source = kNoSource;  // Literal: index of the input tree it copies
  tether::StringView text;      // Ident: name without r#; Literal: see LiteralKind
  Span span;                    // Group: the whole group
  Span open;                    // Group: opening delimiter
  Span close;                   // Group: closing delimiter

  static TokenTree ident(tether::StringView text, Span span, bool raw = false);
  static TokenTree punctuation(char ch, Spacing spacing, Span span);
  static TokenTree literal(tether::StringView text, Span span, uint32_t source = kNoSource);
  static TokenTree new_string(tether::StringView value, Span span);
  // A group header; `descendants` is filled in when the group is closed.
  static TokenTree group(Delimiter delimiter, Span span, Span open, Span close);

  bool is_punct(char ch) const { return kind == TokenKind::Punct && punct == ch; }
  bool is_ident(tether::StringView name) const { return kind == TokenKind::Ident && !raw && text == name; }
  // Index of the next sibling of the tree at `index` within the same array.
  uint32_t next(uint32_t index) const { return index + 1 + descendants; }
};

// A contiguous run of complete token trees inside some stream.
struct TokenSlice {
  const TokenTree* data = nullptr;
  uint32_t size = 0;

  bool empty() const { return size == 0; }
  const TokenTree& operator[](uint32_t i) const { return data[i]; }
  const TokenTree* begin() const { return data; }
  const TokenTree* end() const { return data + size; }
  // The trees inside the group at `index` (which must be a group).
  TokenSlice group_contents(uint32_t index) const { return {data + index + 1, data[index].descendants}; }
};

// The trees of a stream: a scratch buffer that, unlike other scratch lists,
// is copied with its stream.
class TokenTrees : public Scratch<TokenTree> {
 public:
  TokenTrees() = default;
  TokenTrees(TokenTrees&&) = default;
  TokenTrees& operator=(TokenTrees&&) = default;
  TokenTrees(const TokenTrees& other) : Scratch() { assign_bytes(other, sizeof(TokenTree)); }
  TokenTrees& operator=(const TokenTrees& other) {
    assign_bytes(other, sizeof(TokenTree));
    return *this;
  }
  // Grows with default trees, or drops the last ones.
  void resize(size_t count);
};

class TokenStream {
 public:
  TokenTrees trees;

  bool empty() const { return trees.empty(); }
  uint32_t size() const { return static_cast<uint32_t>(trees.size()); }
  TokenSlice slice() const { return {trees.data(), size()}; }

  void push(const TokenTree& tree) { trees.push_back(tree); }
  void append(TokenSlice slice) { trees.append(slice.data, slice.size); }

  // Opens a group; everything pushed until the matching close_group is inside it.
  uint32_t open_group(Delimiter delimiter, Span span, Span open, Span close);
  uint32_t open_group_call_site(Delimiter delimiter) { return open_group(delimiter, {}, {}, {}); }
  void close_group(uint32_t header);
};

// Number of top-level trees in a slice (groups count once).
uint32_t count_top_level(TokenSlice slice);

}  // namespace tether
