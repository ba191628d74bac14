/*
 * Loads test inputs, runs them through the lexer, the parsers and the derive, and renders the
 * resulting tokens as text for comparison. A Lexed does its lexing in the constructor and keeps
 * text, arena, tokens and spans together; Source builds on it and reports a test failure when
 * lexing or parsing fails. The text functions at the end share one TextWriter and differ in the
 * TextStyle they give it; it walks the flat token array and carries spacing state from token to
 * token. Comparisons with `.out` files go through expect_golden_file, which writes instead of
 * comparing when TETHER_UPDATE_GOLDEN is 1.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "derive/derive.h"
#include "source/dump.h"

namespace tether::testing {

std::string read_file(const fs::path& path) {
  // Binary mode keeps line endings as they are, so comparisons are exact to the byte. A file that
  // cannot be opened reads as an empty string and shows up as a difference to the expected text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

fs::path test_data(std::string_view subdir) { return fs::path(TETHER_TEST_DATA) / subdir; }

std::vector<fs::path> golden_inputs(std::string_view subdir) {
  const fs::path dir = test_data(subdir);
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".rs") inputs.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes the order of the inputs the same on
  // each run.
  std::sort(inputs.begin(), inputs.end());
  // Without this failure a test looping over an empty directory would pass without checking
  // anything.
  if (inputs.empty()) ADD_FAILURE() << "no golden inputs in " << dir;
  return inputs;
}

namespace {

bool updating_golden() {
  const char* update = std::getenv("TETHER_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

}  // namespace

void expect_golden_file(const fs::path& golden, const std::string& actual) {
  if (updating_golden()) {
    write_file(golden, actual);
    return;
  }
  EXPECT_EQ(actual, read_file(golden));
}

void expect_golden(const fs::path& input, const std::string& actual) {
  expect_golden_file(fs::path(input).replace_extension(".out"), actual);
}

void expect_recorded(const fs::path& input, const std::string& actual) {
  // The update switch is not consulted: these files hold the output of rustc, so they are compared
  // in an update run as well.
  EXPECT_EQ(actual, read_file(fs::path(input).replace_extension(".tokens")))
      << "recorded from rustc: scripts/record-lexer-goldens.sh writes these";
}

// The member `text` is lexed and not the parameter, so anything that refers to the text stays
// valid as long as this object.
Lexed::Lexed(std::string_view source) : text(source) { ok = lex(text, arena, tokens, spans, error); }

std::string Lexed::dump() const { return ok ? dump_tokens(tokens.slice(), spans) : std::string(); }

Source::Source(std::string_view source) : Lexed(source) {
  EXPECT_TRUE(ok) << error.message << " in: " << text;
}

// Shared by the three parsers below. A failure is recorded with its message and null is returned,
// so callers still have to check before dereferencing; the node lives in this object's arena.
template <class Node>
const Node* Source::parsed(Node* (*parse)(TokenSlice, Arena&, Error&)) {
  Error parse_error;
  const Node* node = parse(tokens.slice(), arena, parse_error);
  EXPECT_NE(node, nullptr) << first_message(parse_error) << " at " << first_position(parse_error, spans)
                           << " in: " << text;
  return node;
}

const Type* Source::type() { return parsed(parse_type); }
const DeriveInput* Source::item() { return parsed(parse_derive_input); }
const WherePredicate* Source::predicate() { return parsed(parse_where_predicate); }

int Source::column_of(Span span) const {
  const SourceRange* range = spans.find(span);
  return range ? static_cast<int>(range->start.column) : -1;
}

namespace {

// Lets a test write macro output as plain text: `$(u8)` becomes an invisible group around `u8`,
// and `$crate` becomes one identifier. A `$` before anything else is copied as it is.
void copy_with_invisible_groups(TokenSlice tokens, TokenStream& out) {
  bool after_marker = false;
  for (uint32_t i = 0; i < tokens.size; i = tokens[i].next(i)) {
    const TokenTree& tree = tokens[i];
    const bool invisible = after_marker;
    after_marker = tree.is_punct('$') && i + 1 < tokens.size && tokens[i + 1].kind == TokenKind::Group &&
                   tokens[i + 1].delimiter == Delimiter::Parenthesis;
    // The `$` is dropped and the flag carried over to the next step, where the parenthesis is
    // opened without a delimiter.
    if (after_marker) continue;
    if (tree.is_punct('$') && i + 1 < tokens.size && tokens[i + 1].is_ident("crate")) {
      out.push(TokenTree::ident("$crate", tree.span));
      // The loop step then moves on from `crate`, so both tokens are used up.
      ++i;
      continue;
    }
    if (tree.kind != TokenKind::Group) {
      out.push(tree);
      continue;
    }
    const uint32_t header =
        out.open_group(invisible ? Delimiter::None : tree.delimiter, tree.span, tree.open, tree.close);
    copy_with_invisible_groups(tokens.group_contents(i), out);
    out.close_group(header);
  }
}

}  // namespace

TokenStream with_invisible_groups(TokenSlice tokens) {
  TokenStream out;
  copy_with_invisible_groups(tokens, out);
  return out;
}

Derived derive(TokenSlice input, Arena& arena) {
  Derived derived;
  derived.outcome = tetherable_derive(input, arena, derived.tokens, derived.error);
  if (derived.outcome == Outcome::Impl) return derived;
  EXPECT_FALSE(derived.error.empty()) << "refused without a message";
  // Checked before append_compile_error writes to the same stream, as tokens found later could no
  // longer be told from a partial result.
  EXPECT_TRUE(derived.tokens.empty()) << "refused after writing tokens";
  if (derived.outcome == Outcome::Refused) append_compile_error(derived.error, arena, derived.tokens);
  return derived;
}

std::string first_message(const Error& error) { return error.empty() ? "" : error.messages[0].text; }

std::string first_position(const Error& error, const SourceMap& spans) {
  return error.empty() ? "" : position(error.messages[0].start, spans);
}

std::string position(SourcePos pos) { return std::to_string(pos.line) + ":" + std::to_string(pos.column); }

std::string position(Span span, const SourceMap& spans) {
  if (span.is_call_site()) return "call";
  const SourceRange* range = spans.find(span);
  // A span that the map does not know is shown by its raw bits, so it still differs visibly from a
  // position.
  return range ? position(range->start) : "#" + std::to_string(span.bits);
}

std::vector<Ident> type_param_names(const DeriveInput& item) {
  std::vector<Ident> names;
  for (const auto& pair : item.generics.params.pairs) {
    if (const auto* type = node_as<TypeParam>(pair.value)) names.push_back(type->ident);
  }
  return names;
}

namespace {

// Kept joins a joint character to the next token, as in `::`. LifetimesOnly does so just for the
// apostrophe, giving `: :` but `'a`, which makes the text independent of the other spacing.
enum class Joints { Kept, LifetimesOnly };

struct TextStyle {
  bool lines;  // laid out on lines, else one line
  Joints joints;
  SpanMarks marks;
};

// Writes token trees as Rust text. Only the choice between a space and a
// line break is a matter of layout; everything else the text says about the
// tokens is fixed by the rules in test_support.h.
class TextWriter {
 public:
  TextWriter(TextStyle style, const SourceMap* spans) : style_(style), spans_(spans) {}

  std::string write(TokenSlice trees) {
    if (style_.lines) {
      block(trees, 0);
      if (!glued_) out_ += '\n';
    } else {
      one_line(trees);
    }
    // The text is moved out, so a writer serves for one call.
    return std::move(out_);
  }

 private:
  // A brace group's contents or the whole text: line breaks after `;`, `,`
  // outside angle brackets, attributes and brace groups; an item's own
  // where clause on lines of its own, one predicate a line.
  void block(TokenSlice trees, int depth) {
    int angles = 0;
    bool in_where = false;
    for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) {
      const TokenTree& tree = trees[i];
      const bool opens_where = depth == 0 && angles == 0 && tree.is_ident("where");
      const bool body = tree.kind == TokenKind::Group && tree.delimiter == Delimiter::Brace && angles == 0;
      // A glued token must stay next to its successor, so a break is left out there even where the
      // layout asks for one.
      if (((opens_where && !at_line_start_) || (in_where && body)) && !glued_) line_break(depth);
      if (body || tree.is_punct(';')) in_where = false;
      // token() moves `previous_` on, so the sibling before this token is saved for the two checks
      // that need it.
      const TokenTree* before = previous_;
      const int angles_after = tree.kind == TokenKind::Punct ? angle_depth(tree, before, angles) : angles;
      token(trees, i, depth, angles == 0);
      angles = angles_after;
      // This has to come before ends_line, which reads the tree after the current one.
      if (tree.next(i) >= trees.size || glued_) continue;
      if (opens_where) {
        in_where = true;
        line_break(depth + 1);
      } else if (in_where) {
        if (tree.is_punct(',') && angles == 0) line_break(depth + 1);
      } else if (ends_line(trees, i, before, angles)) {
        line_break(depth);
      }
    }
  }

  // Inside parentheses and brackets everything stays on one line.
  void one_line(TokenSlice trees) {
    for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) token(trees, i, 0, false);
  }

  // Angle brackets open around a punctuation character; `->` and `=>` are
  // not brackets.
  static int angle_depth(const TokenTree& punct, const TokenTree* before, int angles) {
    // In `F<Fn(A) -> B, C>` the `>` of the arrow would otherwise bring the depth down to 0, and
    // the comma after `B` would break the line.
    const bool arrow = before != nullptr && (before->is_punct('-') || before->is_punct('=')) &&
                       before->spacing == Spacing::Joint;
    if (punct.punct == '<') return angles + 1;
    if (punct.punct == '>' && !arrow && angles > 0) return angles - 1;
    return angles;
  }

  static bool ends_line(TokenSlice trees, uint32_t i, const TokenTree* before, int angles) {
    const TokenTree& tree = trees[i];
    if (tree.kind == TokenKind::Punct) return tree.punct == ';' || (tree.punct == ',' && angles == 0);
    if (tree.kind != TokenKind::Group) return false;
    if (tree.delimiter == Delimiter::Bracket) return angles == 0 && before != nullptr && before->is_punct('#');
    // A brace group followed by punctuation waits for it, so `},` stays together and the comma
    // ends the line. A `#` starts an attribute and goes on a new line.
    const TokenTree& after = trees[tree.next(i)];
    return tree.delimiter == Delimiter::Brace && (after.kind != TokenKind::Punct || after.punct == '#');
  }

  // A break at the start of a line only changes its indentation.
  void line_break(int depth) {
    if (at_line_start_) {
      out_.erase(out_.find_last_not_of(' ') + 1);
    } else {
      out_ += '\n';
    }
    out_.append(4 * static_cast<size_t>(depth), ' ');
    at_line_start_ = true;
  }

  // `in_block`: the token stands where a brace group is laid out on lines.
  void token(TokenSlice trees, uint32_t i, int depth, bool in_block) {
    const TokenTree& tree = trees[i];
    const TokenTree* before = previous_;
    // Recognises a `::` just before the token, so that the braces in `a::{b, c}` stay on one line.
    // It must be read before the two history pointers move on.
    const bool after_path = before != nullptr && before->is_punct(':') && earlier_ != nullptr &&
                            earlier_->is_punct(':') && earlier_->spacing == Spacing::Joint;
    earlier_ = previous_;
    previous_ = &tree;
    if (!glued_ && !at_line_start_) out_ += ' ';
    at_line_start_ = false;
    glued_ = false;
    switch (tree.kind) {
      case TokenKind::Ident:
        if (tree.raw) out_ += "r#";
        out_ += tree.text;
        break;
      case TokenKind::Literal:
        out_ += tree.literal_kind == LiteralKind::NewString ? string_literal(tree.text) : std::string(tree.text);
        break;
      case TokenKind::Punct:
        out_ += tree.punct;
        glued_ = tree.spacing == Spacing::Joint && (style_.joints == Joints::Kept || tree.punct == '\'');
        if (glued_ && starts_lifetime(trees, i)) {
          // One mark after the name covers an apostrophe at the same place.
          if (position_of(trees[i + 1].span) == position_of(tree.span)) return;
          // mark() writes nothing for the call site, so an apostrophe whose name has another
          // position is marked here to keep the difference visible.
          if (tree.span.is_call_site() && style_.marks == SpanMarks::InputSpans) {
            out_ += "@call";
            return;
          }
        }
        break;
      case TokenKind::Group: group(trees, i, depth, in_block && !after_path); return;
    }
    mark(tree.span);
  }

  // `lines`: a brace group here has its contents laid out on lines.
  void group(TokenSlice trees, uint32_t i, int depth, bool lines) {
    static constexpr const char* kOpen[] = {"(", "[", "{", "<none>"};
    static constexpr const char* kClose[] = {")", "]", "}", "</none>"};
    const TokenTree& tree = trees[i];
    const int d = static_cast<int>(tree.delimiter);
    out_ += kOpen[d];
    mark(tree.span);
    const TokenSlice contents = trees.group_contents(i);
    // The contents start with no siblings before them; the group itself becomes the previous
    // sibling again once it is closed.
    previous_ = earlier_ = nullptr;
    if (contents.empty()) {
      // `()`, `{}`
    } else if (tree.delimiter == Delimiter::Brace && lines) {
      line_break(depth + 1);
      block(contents, depth + 1);
      if (!glued_) line_break(depth);
    } else {
      out_ += ' ';
      // The space after the opening delimiter is already written, so the first token inside must
      // not add another: `( u8 )`.
      at_line_start_ = true;
      one_line(contents);
      if (!glued_) out_ += ' ';
    }
    out_ += kClose[d];
    glued_ = false;
    at_line_start_ = false;
    previous_ = &tree;
  }

  static bool starts_lifetime(TokenSlice trees, uint32_t i) {
    return trees[i].punct == '\'' && i + 1 < trees.size && trees[i + 1].kind == TokenKind::Ident;
  }

  std::string position_of(Span span) const { return spans_ ? position(span, *spans_) : std::string(); }

  void mark(Span span) {
    // An unmarked token in text with input spans therefore stands for the call site, apart from an
    // apostrophe covered by the mark after its name.
    if (style_.marks == SpanMarks::None || span.is_call_site()) return;
    out_ += '@';
    out_ += position_of(span);
  }

  TextStyle style_;
  const SourceMap* spans_;
  std::string out_;
  // Set while the last token is joint with what follows, so neither a space nor a break may come
  // next.
  bool glued_ = false;
  bool at_line_start_ = true;
  const TokenTree* previous_ = nullptr;  // the sibling before the current token
  const TokenTree* earlier_ = nullptr;   // and the one before that
};

}  // namespace

std::string rust_text(TokenSlice trees) {
  // The null map is fine here because no marks are written; position_of then returns the same
  // empty text for both parts of a lifetime.
  return TextWriter({false, Joints::Kept, SpanMarks::None}, nullptr).write(trees);
}
std::string rust_text(const TokenStream& stream) { return rust_text(stream.slice()); }
std::string spaced_text(TokenSlice trees) {
  return TextWriter({false, Joints::LifetimesOnly, SpanMarks::None}, nullptr).write(trees);
}

std::string golden_text(TokenSlice trees, const SourceMap& spans, SpanMarks marks) {
  return TextWriter({true, Joints::Kept, marks}, &spans).write(trees);
}

}  // namespace tether::testing
