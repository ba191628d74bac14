// Helpers shared by the test suites: files and golden files under the test
// data folder, Rust text lexed (and parsed) with everything its tokens refer
// to, positions of spans, and token streams written back as Rust text.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "derive/derive.h"
#include "syntax/parse.h"
#include "util/arena.h"
#include "source/lexer.h"
#include "tokens/token.h"

namespace tether {
// For messages in test output: the core's own text type next to std's.
inline std::ostream& operator<<(std::ostream& out, const Text& text) { return out << text.view(); }
}  // namespace tether

namespace tether::testing {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, std::string_view text);

// A folder under the test data, e.g. `test_data("lexer")`.
fs::path test_data(std::string_view subdir);

// The NAME.rs files of a test data folder, sorted; a failure if none.
std::vector<fs::path> golden_inputs(std::string_view subdir);

// Expects `actual` to equal the file `golden`, or rewrites the file with it
// when TETHER_UPDATE_GOLDEN=1.
void expect_golden_file(const fs::path& golden, const std::string& actual);

// The same for the NAME.out beside a NAME.rs input.
void expect_golden(const fs::path& input, const std::string& actual);

// Expects `actual` to equal the NAME.tokens beside a NAME.rs input, a dump
// recorded from rustc by scripts/record-lexer-goldens.sh; never rewritten
// here.
void expect_recorded(const fs::path& input, const std::string& actual);

// Source text lexed; the tokens point into `text` and `arena`, so a Lexed
// stays where it was made.
struct Lexed {
  explicit Lexed(std::string_view source);
  Lexed(const Lexed&) = delete;
  Lexed& operator=(const Lexed&) = delete;

  // The canonical dump of the tokens; empty when lexing failed.
  std::string dump() const;

  std::string text;
  Arena arena;
  TokenStream tokens;
  SourceMap spans;
  LexError error;
  bool ok = false;
};

// Source text that must lex, parsed on demand; a parse that fails is a
// test failure and gives nullptr.
struct Source : Lexed {
  explicit Source(std::string_view source);

  const Type* type();
  const DeriveInput* item();
  const WherePredicate* predicate();

  // Column (from 0) at which a span of this source starts; -1 if unknown.
  int column_of(Span span) const;

 private:
  template <class Node>
  const Node* parsed(Node* (*parse)(TokenSlice, Arena&, Error&));
};

// What the compiler receives for an item, as the C ABI hands it over: the
// impl, or the compile-error tokens of the error the derive returned.
struct Derived {
  Outcome outcome = Outcome::Impl;
  TokenStream tokens;  // the impl, or the compile-error tokens of a refusal; nothing for a fault
  Error error;         // empty for an impl
};
Derived derive(TokenSlice input, Arena& arena);

// The tokens with every `$` that stands before a parenthesis group dropped
// and that group made invisible, as macro_rules hands a fragment to a
// derive: `&$('x) $(Vec<T>)` gives `&`, an invisible group holding `'x`, and
// one holding `Vec<T>`; `$()` is an empty group (an empty `$v:vis`). The
// group keeps the parenthesis's spans; the trees still point into the
// storage of `tokens`. `$crate` becomes one identifier, with the span of
// its `$`, as rustc hands it over.
TokenStream with_invisible_groups(TokenSlice tokens);

// The first message of an error and where it starts (see position); empty
// for none.
std::string first_message(const Error& error);
std::string first_position(const Error& error, const SourceMap& spans);

// `line:column`.
std::string position(SourcePos pos);

// Where a span starts as `line:column`; `call` for the call site, `#N` for
// a handle that `spans` did not make.
std::string position(Span span, const SourceMap& spans);

// The identifiers of the item's type parameters, in order.
std::vector<Ident> type_param_names(const DeriveInput& item);

// Tokens separated by single spaces; a joint punctuation character is
// written directly before the token that follows it (`::`, `'a`, `>>`);
// a group is its delimiters around its contents, `()` when empty.
std::string rust_text(TokenSlice trees);
std::string rust_text(const TokenStream& stream);

// The same with spacing ignored (`>>` and `> >` read the same); only a
// lifetime's apostrophe stays attached to its name.
std::string spaced_text(TokenSlice trees);

enum class SpanMarks { InputSpans, None };

// The golden-file form of a token stream: Rust text on lines, read as
// - tokens are separated by a space or a line break; a punctuation
//   character written directly against the next token, or against the
//   closing delimiter or the end of the text, is joint, any other alone
//   (`>>` is a joint `>` and an alone one, `> >` two alone ones, `'a` a
//   joint apostrophe and `a`);
// - a group is its delimiters around its contents, `()` when empty; an
//   invisible group is `<none> ... </none>`; a new string literal is written
//   escaped;
// - with InputSpans, a token whose span is not the call site is followed
//   directly by `@line:column` (`@#N` for a handle that `spans` did not
//   make), a group after its opening delimiter, a lifetime whose apostrophe
//   starts where its name does once after the name; an apostrophe at the
//   call site before a located name is marked `@call`. No mark: the call
//   site.
// Line breaks and indentation only lay the text out for reading.
std::string golden_text(TokenSlice trees, const SourceMap& spans, SpanMarks marks = SpanMarks::InputSpans);

}  // namespace tether::testing
