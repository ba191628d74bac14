/*
 * Turns token trees into Rust text in one left-to-right pass, choosing spaces and line breaks
 * mainly from the token just written and a few flags about it. A Writer walks the sibling trees,
 * writes each token or recurses into a group, then asks whether the line ends there. Spacing has
 * to be decided before a token is written and the state updated after it, because both read the
 * same fields. That state holds a pointer into the caller's trees, which must outlive the pass.
 */
#include "pretty.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "source/dump.h"

namespace tether::cli {

namespace {

// Words after which a parenthesis or bracket starts an operand rather than
// an argument list: `as (A, B)`, `&mut [u8]`.
bool spaced_before_group(const TokenTree& word) {
  static constexpr std::array<std::string_view, 22> kWords = {
      "as",   "in",  "if",  "match", "while", "return", "mut",   "where",  "let", "else", "unsafe",
      "impl", "dyn", "for", "move",  "break", "yield",  "const", "static", "ref", "use",  "type"};
  // A raw identifier is a plain name even when it spells a keyword, so `r#type(x)` gets no space.
  return !word.raw && std::find(kWords.begin(), kWords.end(), word.text) != kWords.end();
}

// Where lines may end: Lines breaks after `;`, attributes and blocks, Block after `,` as well, and
// Inline nowhere. Inline passes down to nested groups, so braces inside parentheses stay on one
// line.
enum class Context { Lines, Block, Inline };

class Writer {
 public:
  std::string text;

  void trees(TokenSlice slice, Context context) {
    int angle_depth = 0;  // lines break only outside `<...>`
    for (uint32_t i = 0; i < slice.size; i = slice[i].next(i)) {
      const TokenTree& tree = slice[i];
      const TokenTree* next = slice[i].next(i) < slice.size ? &slice[slice[i].next(i)] : nullptr;
      if (tree.kind == TokenKind::Group) {
        group(slice, i, context);
      } else {
        token(tree);
        if (prev_angle_open_) ++angle_depth;
        // An unmatched `>` is ignored; a negative depth would suppress the line breaks that
        // follow.
        if (prev_angle_close_ && angle_depth > 0) --angle_depth;
      }
      if (context != Context::Inline && angle_depth == 0 && breaks_line_after(tree, next, context)) newline();
    }
  }

 private:
  int indent_ = 0;
  bool line_start_ = true;
  const TokenTree* prev_ = nullptr;  // nullptr: start of a line or just inside an opening delimiter
  bool prev_prefix_ = false;         // `&`, `*`, `#`, `!`, `?` or `'` glued to what follows
  bool prev_path_sep_ = false;       // the second `:` of `::`
  bool prev_angle_open_ = false;
  bool prev_angle_close_ = false;
  bool prev_block_ = false;      // a brace group written on lines of its own
  bool prev_attribute_ = false;  // the bracket group of `#[...]`

  // Does nothing on a line still empty, so the break after a block's last `;` and the one before
  // its `}` yield a single line end.
  void newline() {
    if (line_start_) return;
    text.push_back('\n');
    line_start_ = true;
    prev_ = nullptr;
    prev_prefix_ = prev_path_sep_ = prev_angle_open_ = prev_angle_close_ = false;
  }

  void write(std::string_view piece, bool space) {
    if (line_start_) {
      // Indentation is added with the first piece, not at the line end, so a `}` gets the level
      // already lowered for it.
      text.append(4 * static_cast<size_t>(indent_), ' ');
      line_start_ = false;
    } else if (space) {
      text.push_back(' ');
    }
    text.append(piece);
  }

  bool breaks_line_after(const TokenTree& tree, const TokenTree* next, Context context) const {
    if (tree.is_punct(';')) return true;
    if (tree.is_punct(',')) return context == Context::Block;
    if (prev_attribute_) return true;
    // Only a block with something after it gets past this line. The follower may continue the same
    // statement, as in `};` or `} else`, and then stays on the line of the `}`.
    if (!prev_block_ || next == nullptr) return prev_block_;
    return !(next->is_punct(',') || next->is_punct(';') || next->is_punct('.') || next->is_punct('?') ||
             next->is_punct('=') || next->is_ident("else"));
  }

  // A Joint punct takes its follower without a space, which keeps `-` and `>` together as `->`.
  bool glued_to_prev() const {
    return prev_ == nullptr || prev_prefix_ || prev_path_sep_ || prev_angle_open_ ||
           (prev_->kind == TokenKind::Punct && prev_->spacing == Spacing::Joint);
  }

  bool space_before_punct(const TokenTree& tree) const {
    if (glued_to_prev()) return false;
    const bool after_word = prev_->kind == TokenKind::Ident || prev_->kind == TokenKind::Literal;
    switch (tree.punct) {
      case ',':
      case ';': return false;
      case '.': return tree.spacing == Spacing::Joint && prev_->kind == TokenKind::Punct && !prev_angle_close_;
      // Only a Joint `:` that starts a path is set off, as in `= ::core`; `a::b` and `x: T` have
      // none before the colon.
      case ':': return tree.spacing == Spacing::Joint && !after_word && !prev_angle_close_;
      case '<': return !after_word;
      case '>': return false;
      case '!': return prev_->kind != TokenKind::Ident;
      case '?': return !(after_word || prev_angle_close_ || prev_->kind == TokenKind::Group);
      default: return true;
    }
  }

  bool space_before_word() const {
    if (glued_to_prev()) return false;
    return !(prev_->is_punct('.') && prev_->spacing == Spacing::Alone && !text.ends_with(".."));
  }

  bool space_before_group(const TokenTree& tree) const {
    if (glued_to_prev()) return false;
    if (tree.delimiter == Delimiter::Brace) return !prev_->is_punct('!');
    if (prev_->kind == TokenKind::Ident) return spaced_before_group(*prev_);
    // Calls and indexing chain without a space, as in `f(a)(b)`; only a brace group sets off the
    // group after it.
    if (prev_->kind == TokenKind::Group) return prev_->delimiter == Delimiter::Brace;
    return !(prev_angle_close_ || prev_->is_punct('!'));
  }

  void token(const TokenTree& tree) {
    bool space = false;
    switch (tree.kind) {
      case TokenKind::Ident:
        space = space_before_word();
        write((tree.raw ? std::string("r#") : std::string()).append(tree.text), space);
        break;
      case TokenKind::Literal:
        space = space_before_word();
        write(tree.literal_kind == LiteralKind::NewString ? string_literal(tree.text) : std::string(tree.text), space);
        break;
      case TokenKind::Punct:
        space = space_before_punct(tree);
        write(std::string_view(&tree.punct, 1), space);
        break;
      case TokenKind::Group: break;
    }
    after_token(tree);
  }

  void after_token(const TokenTree& tree) {
    const bool operator_tail =
        prev_ != nullptr && prev_->spacing == Spacing::Joint && (prev_->is_punct('-') || prev_->is_punct('='));
    // Read from the old state, before the assignments below replace it. It tells the `-` of `=
    // -1`, glued to its operand, from that of `a - 1`, where a word comes first.
    const bool unary_position =
        prev_ == nullptr || prev_prefix_ || prev_angle_open_ || (prev_->kind == TokenKind::Punct && !prev_angle_close_);
    prev_path_sep_ = tree.is_punct(':') && tree.spacing == Spacing::Alone && prev_ != nullptr && prev_->is_punct(':') &&
                     prev_->spacing == Spacing::Joint;
    prev_angle_open_ = tree.is_punct('<');
    // The `>` of `->` or `=>` closes no generics, so `-> (A, B)` keeps its space and the angle
    // depth stays as it was.
    prev_angle_close_ = tree.is_punct('>') && !operator_tail;
    prev_prefix_ = tree.kind == TokenKind::Punct && tree.spacing == Spacing::Alone &&
                   (tree.punct == '&' || tree.punct == '*' || tree.punct == '#' ||
                    (tree.punct == '!' && (prev_ == nullptr || prev_->kind != TokenKind::Ident)) ||
                    (tree.punct == '?' && unary_position) || (tree.punct == '-' && unary_position));
    prev_block_ = false;
    prev_attribute_ = false;
    prev_ = &tree;
  }

  void group(TokenSlice slice, uint32_t index, Context context) {
    const TokenTree& tree = slice[index];
    const TokenSlice inner = slice.group_contents(index);
    // Taken now because `prev_` is cleared before the contents are written.
    const bool attribute = tree.delimiter == Delimiter::Bracket && prev_ != nullptr && prev_->is_punct('#');
    // An undelimited group leaves no mark of its own: its contents are spaced against the token
    // before it. Returning here also keeps `None` from indexing the three-entry tables below.
    if (tree.delimiter == Delimiter::None) return trees(inner, Context::Inline);
    const bool space = space_before_group(tree);
    // Braces stay on one line after `::`, as in `use a::{b, c}`, after a macro's `!`, and when
    // empty.
    const bool block = tree.delimiter == Delimiter::Brace && context != Context::Inline && !prev_path_sep_ &&
                       !(prev_ != nullptr && prev_->is_punct('!')) && !inner.empty();
    static constexpr std::string_view kOpen[] = {"(", "[", "{"};
    static constexpr std::string_view kClose[] = {")", "]", "}"};
    const auto d = static_cast<size_t>(tree.delimiter);
    write(kOpen[d], space);
    prev_ = nullptr;
    prev_prefix_ = prev_path_sep_ = prev_angle_open_ = prev_angle_close_ = false;
    if (block) {
      newline();
      ++indent_;
      trees(inner, Context::Block);
      newline();
      --indent_;
      write(kClose[d], false);
    } else {
      const bool padded = tree.delimiter == Delimiter::Brace && !inner.empty() && !text.ends_with("::{");
      if (padded) text.push_back(' ');
      trees(inner, Context::Inline);
      if (padded) text.push_back(' ');
      write(kClose[d], false);
    }
    after_token(tree);
    // Set after after_token(), which clears both flags.
    prev_block_ = block;
    prev_attribute_ = attribute;
  }
};

}  // namespace

std::string pretty_rust(TokenSlice trees) {
  Writer writer;
  writer.trees(trees, Context::Lines);
  if (!writer.text.empty() && writer.text.back() != '\n') writer.text.push_back('\n');
  return writer.text;
}

}  // namespace tether::cli
