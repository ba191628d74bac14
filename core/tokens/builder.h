// The token builder: templates written as Rust text with placeholders.
//
//   TokenBuilder b(out);
//   b.quote("unsafe impl<'a, $0 > tether::Tetherable<'a> for $1 <'static, $2 > where $3 {}",
//           {separated(decls), piece(name), separated(names), terminated(bounds)});
//
// Template text is read as Rust tokens, all with the call-site span: words
// become identifiers, `'x` a lifetime (joint `'` + identifier), `_` the
// identifier `_`; the operators `::` `->` `==` `>>` `=>` `..` become a joint
// first character and an alone second one; every other punctuation
// character stands alone; brackets open and close groups, which may enclose
// placeholders. `$N` appends the printed form of the N-th piece. Templates
// are fixed text in the program, so malformed template text is a bug and
// aborts with a message.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "tokens/token.h"

namespace tether {

// Something that can be appended to a stream: a syntax node, a finished
// stream, or a list with a repetition form. Holds only pointers; the
// pointed-to values must outlive the quote call.
struct Piece {
  void (*emit)(const void* value, TokenStream& out) = nullptr;
  const void* value = nullptr;
};

// Any value with a `print(const T&, TokenStream&)` overload found by lookup.
template <class T>
Piece piece(const T& value) {
  return {[](const void* v, TokenStream& out) { print(*static_cast<const T*>(v), out); }, &value};
}

inline void print(const TokenStream& stream, TokenStream& out) { out.append(stream.slice()); }

// A list printed as `a, b, c` (no separator after the last).
template <class Seq>
Piece separated(const Seq& list) {
  return {[](const void* v, TokenStream& out) {
            bool first = true;
            for (const auto& item : *static_cast<const Seq*>(v)) {
              if (!first) out.push(TokenTree::punctuation(',', Spacing::Alone, Span::call_site()));
              first = false;
              print(item, out);
            }
          },
          &list};
}

// A list printed as `a, b, c,` (a separator after every element).
template <class Seq>
Piece terminated(const Seq& list) {
  return {[](const void* v, TokenStream& out) {
            for (const auto& item : *static_cast<const Seq*>(v)) {
              print(item, out);
              out.push(TokenTree::punctuation(',', Spacing::Alone, Span::call_site()));
            }
          },
          &list};
}

class TokenBuilder {
 public:
  explicit TokenBuilder(TokenStream& out) : out_(out) {}

  void quote(std::string_view text, std::initializer_list<Piece> pieces = {});

  // Single tokens, all with the call-site span unless one is given.
  void ident(std::string_view text, Span span = Span::call_site());
  void lifetime(std::string_view text_with_apostrophe);
  void punct(char ch);
  void op(std::string_view two_chars);
  void append(const Piece& piece) { piece.emit(piece.value, out_); }

  TokenStream& stream() { return out_; }

 private:
  TokenStream& out_;
  std::vector<uint32_t> open_;
};

}  // namespace tether
