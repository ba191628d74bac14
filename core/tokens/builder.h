// The token builder: templates written as Rust text with placeholders.
//
//   TokenBuilder b(out);
//   b.quote<"unsafe impl<'a, $0 > tether::Tetherable<'a> for $1 <'static, $2 > where $3 {}">(
//       {separated(decls), piece(name), separated(names), terminated(bounds)});
//
// Template text is read as Rust tokens, all with the call-site span: words
// become identifiers, `'x` a lifetime (joint `'` + identifier), `_` the
// identifier `_`; the operators `::` `->` `==` `>>` `=>` `..` become a joint
// first character and an alone second one; every other punctuation
// character stands alone; brackets open and close groups, which may enclose
// placeholders; blanks separate. `$N` appends the printed form of the N-th
// piece.
//
// The text is read at compile time into runs of finished token trees,
// groups that enclose placeholders (their size is known only once the
// pieces are in) and placeholders, so a quote at run time copies runs and
// emits pieces. Malformed template text, or a piece count that does not
// match the placeholders, does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include "util/string_view.h"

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

// Template text as a template argument: `quote<"text">`.
template <size_t N>
struct FixedString {
  char chars[N] = {};

  consteval FixedString(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr tether::StringView view() const { return {chars, N - 1}; }
};

namespace quoting {

// Groups that enclose placeholders may nest this deep in one template.
constexpr uint32_t kMaxOpenGroups = 16;

struct Op {
  enum class Kind : uint8_t { Run, Open, Close, Piece };
  Kind kind = Kind::Run;
  Delimiter delimiter = Delimiter::Parenthesis;  // Open
  uint32_t arg = 0;                              // Run: tree count; Piece: index
};

// What the run-time replay reads: runs take their trees from `trees` in order.
struct Program {
  const Op* ops = nullptr;
  uint32_t op_count = 0;
  const TokenTree* trees = nullptr;
};

// Reaching one of these during constant evaluation stops the compilation
// with its name in the diagnostic.
void malformed_template_unknown_character();
void malformed_template_lifetime_without_name();
void malformed_template_placeholder_without_digit();
void malformed_template_unmatched_close();
void malformed_template_unclosed_group();
void malformed_template_nests_too_deep();

constexpr bool is_word_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_word_char(char c) { return is_word_start(c) || (c >= '0' && c <= '9'); }
constexpr bool is_open(char c) { return c == '(' || c == '[' || c == '{'; }
constexpr bool is_close(char c) { return c == ')' || c == ']' || c == '}'; }

constexpr Delimiter delimiter_of(char c) {
  if (c == '(' || c == ')') return Delimiter::Parenthesis;
  if (c == '[' || c == ']') return Delimiter::Bracket;
  return Delimiter::Brace;
}

constexpr bool is_operator(char a, char b) {
  return (a == ':' && b == ':') || (a == '-' && b == '>') || (a == '=' && b == '=') || (a == '>' && b == '>') ||
         (a == '=' && b == '>') || (a == '.' && b == '.');
}

constexpr bool is_punctuation(char c) {
  switch (c) {
    case '+':
    case '&':
    case '!':
    case ':':
    case ',':
    case '.':
    case '=':
    case '>':
    case '<':
    case '#':
    case ';':
    case '*':
    case '-':
    case '?':
    case '|':
    case '/': return true;
    default: return false;
  }
}

constexpr uint32_t kMaxDepth = 64;

// Marks, for each group in the order of the opening brackets, whether it
// encloses a placeholder. Unbalanced brackets are left to the compiler.
constexpr void mark_groups_with_placeholders(tether::StringView text, bool* marks) {
  uint32_t open[kMaxDepth] = {};
  uint32_t depth = 0;
  uint32_t groups = 0;
  for (const char c : text) {
    if (is_open(c)) {
      if (depth == kMaxDepth) malformed_template_nests_too_deep();
      open[depth++] = groups++;
    } else if (is_close(c) && depth > 0) {
      --depth;
      if (depth > 0 && marks[open[depth]]) marks[open[depth - 1]] = true;
    } else if (c == '$' && depth > 0) {
      marks[open[depth - 1]] = true;
    }
  }
}

// Reads template text into trees and ops; with null arrays it only counts.
// A group without placeholders is a finished tree in a run.
class Compiler {
 public:
  TokenTree* trees = nullptr;
  Op* ops = nullptr;
  uint32_t tree_count = 0;
  uint32_t op_count = 0;
  uint32_t piece_count = 0;

  constexpr void compile(tether::StringView text, const bool* groups_with_placeholders) {
    text_ = text.data();
    size_ = static_cast<uint32_t>(text.size());
    marks_ = groups_with_placeholders;
    uint32_t i = 0;
    while (i < size_) i = step(i);
    if (depth_ != 0) malformed_template_unclosed_group();
    end_run();
  }

 private:
  struct OpenGroup {
    char bracket = 0;
    bool has_placeholder = false;
    uint32_t header = 0;
  };
  const char* text_ = nullptr;
  uint32_t size_ = 0;
  const bool* marks_ = nullptr;
  uint32_t groups_ = 0;
  OpenGroup open_[kMaxDepth] = {};
  uint32_t depth_ = 0;
  uint32_t dynamic_depth_ = 0;
  uint32_t run_start_ = 0;

  constexpr uint32_t step(uint32_t i) {
    const char c = text_[i];
    const char next = i + 1 < size_ ? text_[i + 1] : '\0';
    if (c == ' ' || c == '\n') return i + 1;
    if (is_word_start(c)) return word(i);
    if (c == '\'') {
      if (!is_word_char(next)) malformed_template_lifetime_without_name();
      push_punct('\'', Spacing::Joint);
      return word(i + 1);
    }
    if (c == '$') {
      if (next < '0' || next > '9') malformed_template_placeholder_without_digit();
      placeholder(static_cast<uint32_t>(next - '0'));
      return i + 2;
    }
    if (is_open(c)) return open(c, i);
    if (is_close(c)) return close(c, i);
    if (is_operator(c, next)) {
      push_punct(c, Spacing::Joint);
      push_punct(next, Spacing::Alone);
      return i + 2;
    }
    if (!is_punctuation(c)) malformed_template_unknown_character();
    push_punct(c, Spacing::Alone);
    return i + 1;
  }

  constexpr uint32_t word(uint32_t i) {
    uint32_t j = i + 1;
    while (j < size_ && is_word_char(text_[j])) ++j;
    push_ident(text_ + i, j - i);
    return j;
  }

  constexpr uint32_t open(char c, uint32_t i) {
    if (depth_ == kMaxDepth) malformed_template_nests_too_deep();
    OpenGroup& group = open_[depth_++];
    group = OpenGroup{c, marks_[groups_++], tree_count};
    if (group.has_placeholder) {
      if (++dynamic_depth_ > kMaxOpenGroups) malformed_template_nests_too_deep();
      op(Op{Op::Kind::Open, delimiter_of(c), 0});
    } else {
      push_group(delimiter_of(c));
    }
    return i + 1;
  }

  constexpr uint32_t close(char c, uint32_t i) {
    if (depth_ == 0 || delimiter_of(open_[depth_ - 1].bracket) != delimiter_of(c)) {
      malformed_template_unmatched_close();
    }
    const OpenGroup group = open_[--depth_];
    if (group.has_placeholder) {
      --dynamic_depth_;
      op(Op{Op::Kind::Close, Delimiter::Parenthesis, 0});
    } else if (trees) {
      trees[group.header].descendants = tree_count - group.header - 1;
    }
    return i + 1;
  }

  constexpr void placeholder(uint32_t index) {
    op(Op{Op::Kind::Piece, Delimiter::Parenthesis, index});
    if (index + 1 > piece_count) piece_count = index + 1;
  }

  constexpr void push_ident(const char* text, uint32_t size) {
    if (trees) {
      trees[tree_count].kind = TokenKind::Ident;
      trees[tree_count].text = tether::StringView(text, size);
    }
    ++tree_count;
  }
  constexpr void push_punct(char ch, Spacing spacing) {
    if (trees) {
      trees[tree_count].kind = TokenKind::Punct;
      trees[tree_count].punct = ch;
      trees[tree_count].spacing = spacing;
    }
    ++tree_count;
  }
  constexpr void push_group(Delimiter delimiter) {
    if (trees) {
      trees[tree_count].kind = TokenKind::Group;
      trees[tree_count].delimiter = delimiter;
    }
    ++tree_count;
  }

  constexpr void end_run() {
    if (tree_count == run_start_) return;
    const uint32_t size = tree_count - run_start_;
    run_start_ = tree_count;
    op(Op{Op::Kind::Run, Delimiter::Parenthesis, size});
  }

  constexpr void op(const Op& o) {
    if (o.kind != Op::Kind::Run) end_run();
    if (ops) ops[op_count] = o;
    ++op_count;
  }
};

constexpr uint32_t at_least_one(uint32_t n) { return n == 0 ? 1 : n; }

constexpr uint32_t count_groups(tether::StringView text) {
  uint32_t groups = 0;
  for (const char c : text) groups += is_open(c) ? 1 : 0;
  return groups;
}

template <uint32_t Groups>
struct GroupMarks {
  bool marks[at_least_one(Groups)] = {};
};

struct Counts {
  uint32_t trees = 0;
  uint32_t ops = 0;
};

template <uint32_t Trees, uint32_t Ops>
struct Compiled {
  TokenTree trees[at_least_one(Trees)] = {};
  Op ops[at_least_one(Ops)] = {};
  uint32_t op_count = Ops;
  uint32_t pieces = 0;
};

template <FixedString Text>
consteval auto mark_groups() {
  GroupMarks<count_groups(Text.view())> result;
  mark_groups_with_placeholders(Text.view(), result.marks);
  return result;
}

template <FixedString Text>
inline constexpr auto kGroupMarks = mark_groups<Text>();

template <FixedString Text>
consteval Counts count() {
  Compiler counter;
  counter.compile(Text.view(), kGroupMarks<Text>.marks);
  return {counter.tree_count, counter.op_count};
}

template <FixedString Text>
consteval auto compile() {
  constexpr Counts counts = count<Text>();
  Compiled<counts.trees, counts.ops> result;
  Compiler filler;
  filler.trees = result.trees;
  filler.ops = result.ops;
  filler.compile(Text.view(), kGroupMarks<Text>.marks);
  result.pieces = filler.piece_count;
  return result;
}

// One per distinct template text; the trees' texts point into the
// template argument object, which lives as long as the program.
template <FixedString Text>
inline constexpr auto kCompiled = compile<Text>();

}  // namespace quoting

class TokenBuilder {
 public:
  explicit TokenBuilder(TokenStream& out) : out_(out) {}

  template <FixedString Text, size_t N>
  void quote(const Piece (&pieces)[N]) {
    constexpr const auto& compiled = quoting::kCompiled<Text>;
    static_assert(N == compiled.pieces, "a quote takes one piece for each placeholder number from $0 up");
    replay(program(compiled), pieces);
  }

  template <FixedString Text>
  void quote() {
    constexpr const auto& compiled = quoting::kCompiled<Text>;
    static_assert(compiled.pieces == 0, "a quote with placeholders takes pieces");
    replay(program(compiled), nullptr);
  }

  // Single tokens, all with the call-site span unless one is given.
  void ident(tether::StringView text, Span span = Span::call_site());
  void lifetime(tether::StringView text_with_apostrophe);
  void punct(char ch);
  void op(tether::StringView two_chars);
  void append(const Piece& piece) { piece.emit(piece.value, out_); }

  TokenStream& stream() { return out_; }

 private:
  TokenStream& out_;

  template <class CompiledText>
  static quoting::Program program(const CompiledText& compiled) {
    return {compiled.ops, compiled.op_count, compiled.trees};
  }
  void replay(const quoting::Program& program, const Piece* pieces);
};

}  // namespace tether
