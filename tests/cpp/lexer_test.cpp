// The lexer and the canonical dump: golden files (NAME.rs lexed and dumped
// must equal NAME.tokens, which records what rustc hands a derive for the
// same file), malformed inputs, and nesting without recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "source/dump.h"
#include "source/lexer.h"

namespace tether {
namespace {

using namespace std::literals;
using testing::golden_inputs;
using testing::Lexed;
using testing::position;

// The fatal ASSERT_TRUE returns from the whole test, so the first input that does not lex hides
// the results of the inputs after it. The scoped trace puts the file name into the failure output.
TEST(LexerGolden, MatchesRecordedDumps) {
  for (const auto& input : golden_inputs("lexer")) {
    SCOPED_TRACE(input.filename().string());
    Lexed lexed(testing::read_file(input));
    ASSERT_TRUE(lexed.ok) << position(lexed.error.pos) << ": " << lexed.error.message;
    testing::expect_recorded(input, lexed.dump());
  }
}

// Small inputs whose whole dump fits in a line or two: what a golden file
// for rustc cannot hold (a shebang, a file without an item).
TEST(LexerDump, SmallInputs) {
  // A dump line is the token's kind, text and start as line:column. Lines count from 1, columns
  // from 0, and columns count code points, not bytes: in the Kawi row the second identifier is at
  // 1:3 although six bytes precede it. A leading byte order mark takes no column.
  struct Case {
    const char* source;
    const char* dump;
  };
  // The first three rows separate a shebang from an inner attribute. `#!/usr/...` yields no token
  // but its line still counts, so x is at 2:0; when the next token after `#!` is `[`, even past a
  // comment and a newline, the characters are ordinary tokens. A lone CR and U+2028 separate
  // tokens without starting a line, hence 1:2 for the second identifier in both rows.
  const Case cases[] = {
      {"#!/usr/bin/env run\nx", "ident x @2:0\n"},
      {"#![inner]", "punct # joint @1:0\npunct ! alone @1:1\ngroup [ @1:2\n  ident inner @1:3\nend ]\n"},
      {"#! // comment\n[a]", "punct # joint @1:0\npunct ! alone @1:1\ngroup [ @2:0\n  ident a @2:1\nend ]\n"},
      {"\xEF\xBB\xBFx y", "ident x @1:0\nident y @1:2\n"},
      {"", ""},
      {"/* only */ // comments\n", ""},
      {"//! inner", "punct # alone @1:0\npunct ! alone @1:0\ngroup [ @1:0\n  ident doc @1:0\n  punct = alone @1:0\n"
                    "  literal \" inner\" @1:0\nend ]\n"},
      {"a\rb", "ident a @1:0\nident b @1:2\n"},
      {"x\u2028y", "ident x @1:0\nident y @1:2\n"},
      // Letters of Unicode 15 (Kawi), which rustc takes in identifiers.
      {"A\U00011F04 \U00011F04", "ident A\U00011F04 @1:0\nident \U00011F04 @1:3\n"},
      {"'a'", "literal 'a' @1:0\n"},
      {"'a", "punct ' joint @1:0\nident a @1:0\n"},
      {"1.", "literal 1. @1:0\n"},
      {"r#\"x\"#.0", "literal r#\"x\"# @1:0\npunct . alone @1:6\nliteral 0 @1:7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lexed lexed(c.source);
    // Fatal, because a dump is only worth comparing after a successful lex; the message carries
    // the lexer's own position and text.
    ASSERT_TRUE(lexed.ok) << position(lexed.error.pos) << ": " << lexed.error.message;
    EXPECT_EQ(lexed.dump(), c.dump);
  }
}

// Both the message and the position must match exactly, so rewording an error or moving the place
// it points to breaks a row here.
TEST(LexerErrors, MalformedInputs) {
  struct Case {
    // A string_view, unlike the `const char*` of the other tables, because one source holds a NUL.
    // As a C string "a\0b" would end after `a`, and the row would test a different input; the `sv`
    // suffix keeps its three bytes.
    std::string_view source;
    const char* message;
    // Where the error points depends on its kind. Some name the start of the token, as 1:0 for
    // "0x"; others name the offending character, as 1:4 for the digit 2 in "0b102". With several
    // groups open the innermost is reported: "{ a\n  (b" gives the parenthesis at 2:2, not the
    // brace at 1:0.
    const char* at;
  };
  const Case cases[] = {
      {"x \"abc", "unterminated double quote string", "1:2"},
      {"b\"abc", "unterminated double quote byte string", "1:1"},
      {"c\"abc\\\"", "unterminated C string", "1:1"},
      {"'\\n", "unterminated character literal", "1:0"},
      {"b'a", "unterminated byte constant", "1:1"},
      {"a /* x /* y */", "unterminated block comment", "1:2"},
      {"/** x", "unterminated block doc-comment", "1:0"},
      {"r#\"abc\"", "unterminated raw string", "1:0"},
      {"br##\"abc\"#", "unterminated raw string", "1:0"},
      {"r#1", "found invalid character; only `#` is allowed in raw string delimitation: 1", "1:0"},
      {"(x)]", "unexpected closing delimiter: `]`", "1:3"},
      {"(x]", "mismatched closing delimiter: `]`", "1:2"},
      {"{ a\n  (b", "unclosed delimiter: `(`", "2:2"},
      {"a \\ b", "unknown start of token: \\", "1:2"},
      {"a\x01", "unknown start of token: \\u{1}", "1:1"},
      {"a\0b"sv, "unknown start of token: \\u{0}", "1:1"},
      {"x \xEF\xBC\x9B", "unknown start of token: \\u{ff1b}", "1:2"},
      {"\xC2\xA0", "unknown start of token: \\u{a0}", "1:0"},
      {"\xF0\x9F\xA6\x80", "identifiers cannot contain emoji: `\xF0\x9F\xA6\x80`", "1:0"},
      {"x\xF0\x9F\xA6\x80y", "identifiers cannot contain emoji: `x\xF0\x9F\xA6\x80y`", "1:0"},
      {"a \xFF", "invalid UTF-8 in source", "1:2"},
      {"foo\"x\"", "prefix `foo` is unknown", "1:0"},
      {"c'x'", "prefix `c` is unknown", "1:0"},
      {"x#y", "prefix `x` is unknown", "1:0"},
      {"'a#", "prefix `'a` is unknown", "1:0"},
      {"r#_", "`_` cannot be a raw identifier", "1:0"},
      {"r#self", "`self` cannot be a raw identifier", "1:0"},
      {"r#crate", "`crate` cannot be a raw identifier", "1:0"},
      {"r#Self", "`Self` cannot be a raw identifier", "1:0"},
      {"r#super", "`super` cannot be a raw identifier", "1:0"},
      {"'r#_", "`_` cannot be a raw lifetime", "1:0"},
      {"'0a", "lifetimes cannot start with a number", "1:0"},
      {"'ab'", "character literal may only contain one codepoint", "1:0"},
      {"'''", "character constant must be escaped: `'`", "1:1"},
      {"'\t'", "character constant must be escaped: `\\t`", "1:1"},
      {"''", "empty character literal", "1:1"},
      {"b''", "empty character literal", "1:2"},
      {"b'ab'", "character literal may only contain one codepoint", "1:0"},
      {"b'\xC3\xA9'", "non-ASCII character in byte literal", "1:2"},
      {"b\"\xC3\xA9\"", "non-ASCII character in byte string literal", "1:2"},
      {"br\"\xC3\xA9\"", "non-ASCII character in raw byte string literal", "1:3"},
      {"\"\\q\"", "unknown character escape: `q`", "1:2"},
      {"'\\\n'", "unknown character escape: `\\n`", "1:2"},
      {"\"\\x8\"", "numeric character escape is too short", "1:1"},
      {"'\\x'", "numeric character escape is too short", "1:1"},
      {"'\\xZ1'", "invalid character in numeric character escape: `Z`", "1:3"},
      {"\"\\x80\"", "out of range hex escape", "1:1"},
      {"b\"\\u{41}\"", "unicode escape in byte string", "1:2"},
      {"\"\\u41\"", "incorrect unicode escape sequence", "1:1"},
      {"\"\\u{41\"", "unterminated unicode escape", "1:1"},
      {"\"\\u{}\"", "empty unicode escape", "1:1"},
      {"\"\\u{_1}\"", "invalid start of unicode escape: `_`", "1:4"},
      {"\"\\u{1234567}\"", "overlong unicode escape", "1:1"},
      {"\"\\u{D800}\"", "invalid unicode character escape", "1:1"},
      {"\"\\u{110000}\"", "invalid unicode character escape", "1:1"},
      {"\"\\u{4g}\"", "invalid character in unicode escape: `g`", "1:5"},
      {"c\"a\\0b\"", "null characters in C string literals are not supported", "1:3"},
      {"c\"\\x00\"", "null characters in C string literals are not supported", "1:2"},
      {"c\"\\u{0}\"", "null characters in C string literals are not supported", "1:2"},
      {"\"a\rb\"", "bare CR not allowed in string, use `\\r` instead", "1:2"},
      {"r\"a\rb\"", "bare CR not allowed in raw string", "1:3"},
      {"/// a\rb", "bare CR not allowed in doc-comment", "1:5"},
      {"/** a\rb */", "bare CR not allowed in block doc-comment", "1:5"},
      {"\"x\"_", "underscore literal suffix is not allowed", "1:3"},
      {"0x", "no valid digits found for number", "1:0"},
      {"0b_", "no valid digits found for number", "1:0"},
      {"1e", "expected at least one digit in exponent", "1:0"},
      {"1.5e+", "expected at least one digit in exponent", "1:0"},
      {"0b102", "invalid digit for a base 2 literal", "1:4"},
      {"0o78", "invalid digit for a base 8 literal", "1:3"},
      {"0x1.5", "hexadecimal float literal is not supported", "1:0"},
      {"0b1e3", "binary float literal is not supported", "1:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lexed lexed(c.source);
    // An input that lexes against expectation prints its dump, which shows what the lexer made of
    // it.
    ASSERT_FALSE(lexed.ok) << lexed.dump();
    EXPECT_EQ(lexed.error.message, c.message);
    EXPECT_EQ(position(lexed.error.pos), c.at);
  }
}

TEST(LexerErrors, RawStringHashLimit) {
  // 255 is the largest count accepted and 256 the smallest refused. Both sources have matching
  // hashes on each side, so the count alone decides the outcome.
  const std::string ok = "r" + std::string(255, '#') + "\"x\"" + std::string(255, '#');
  EXPECT_TRUE(Lexed(ok).ok);
  Lexed lexed("r" + std::string(256, '#') + "\"x\"" + std::string(256, '#'));
  ASSERT_FALSE(lexed.ok);
  EXPECT_EQ(lexed.error.message, "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found 256");
}

// The dump shows where spans start; these check where they end, and that a
// group's three spans cover the whole group, its opener and its closer.
TEST(LexerSpans, RangesOfGroupsLifetimesAndDocComments) {
  // Trees are stored flat, a group directly before its contents, and closers take no entry. The
  // indices are 0 for the parenthesis group, 1 for a, 2 and 3 for the apostrophe and bc, then 4 to
  // 8 for the doc comment as `#`, a bracket group, doc, `=` and the literal: nine in total.
  Lexed lexed("(a\n  'bc)\n/// doc\n");
  ASSERT_TRUE(lexed.ok) << lexed.error.message;
  // Formats a span as start-end with the end exclusive. A span without an entry in the table gives
  // "none" instead of a null dereference, which the call-site check below relies on.
  auto range = [&](Span span) {
    const SourceRange* r = lexed.spans.find(span);
    return r ? position(r->start) + "-" + position(r->end) : std::string("none");
  };
  const auto& t = lexed.tokens.trees;
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(range(t[0].span), "1:0-2:6");
  EXPECT_EQ(range(t[0].open), "1:0-1:1");
  EXPECT_EQ(range(t[0].close), "2:5-2:6");
  EXPECT_EQ(range(t[2].span), "2:2-2:5");  // the apostrophe
  EXPECT_EQ(range(t[3].span), "2:2-2:5");  // the name: the whole lifetime too
  // The two halves of a lifetime cover the same range but are still distinct spans, so comparing
  // ranges cannot stand in for comparing spans.
  EXPECT_NE(t[2].span, t[3].span);
  // The tokens made from a doc comment share the comment's full range. "/// doc" is seven
  // characters, so it ends at 3:7 and the newline is not part of it.
  for (size_t i = 4; i < t.size(); ++i) EXPECT_EQ(range(t[i].span), "3:0-3:7") << i;
  EXPECT_EQ(range(t[5].open), "3:0-3:7");
  EXPECT_EQ(range(t[5].close), "3:0-3:7");
  EXPECT_EQ(range(Span::call_site()), "none");
  // Relocating a span to the call site keeps its source range; only a plain call-site span has
  // none.
  EXPECT_EQ(range(t[1].span.call_site_located_at()), "1:1-1:2");
}

TEST(LexerDump, CallSiteLocatedAtAndUnknownSpans) {
  Lexed lexed("a b c");
  ASSERT_TRUE(lexed.ok);
  // The trees are edited in place while lexed.spans stays as the lexer left it. That is how the
  // dump gets to see a span with no position.
  auto& t = lexed.tokens.trees;
  t[0].span = Span::call_site();
  t[1].span = t[1].span.call_site_located_at();
  // The three-token source gives no range for this number, so the dump falls back to the raw
  // number, `@#99`, rather than a line and column.
  t[2].span = Span::input(99);
  EXPECT_EQ(dump_tokens(lexed.tokens.slice(), lexed.spans), "ident a @call\nident b @1:2\nident c @#99\n");
}

TEST(LexerDump, StringLiteralEscapesLikeEscapeDebug) {
  struct Case {
    const char* value;
    const char* literal;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"it's \"q\" \\", "\"it\\'s \\\"q\\\" \\\\\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
      {"\xC3\xA9 \xE5\xAD\x97 \xF0\x9F\xA6\x80", "\"\xC3\xA9 \xE5\xAD\x97 \xF0\x9F\xA6\x80\""},
      {"e\xCC\x81", "\"e\\u{301}\""},
      {"\xC2\xA0\xE2\x80\x8B\xEF\xBB\xBF", "\"\\u{a0}\\u{200b}\\u{feff}\""},
  };
  for (const Case& c : cases) EXPECT_EQ(string_literal(c.value), c.literal) << c.value;
  EXPECT_EQ(string_literal(std::string("a\0b", 3)), "\"a\\0b\"");
}

// The golden text: spacing and spans must read back unambiguously.
TEST(GoldenText, SpacingAndLayout) {
  // The text keeps joint and separate punctuation apart: `>>` stays together while `> >` keeps its
  // space. Commas and semicolons break lines inside a braced block but not inside parentheses or
  // brackets, an empty block stays `{}`, and braces after `::` stay on one line.
  struct Case {
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"a >> b > > c -> d", "a >> b > > c -> d\n"},
      {"&'a &&T 'x'", "& 'a && T 'x'\n"},
      {"f(x, [y; 2]) g()", "f ( x , [ y ; 2 ] ) g ()\n"},
      {"#[a] struct S<T> where T: A, U: B { a: u8, b: { 1 } } x; y",
       "# [ a ]\nstruct S < T >\nwhere\n    T : A ,\n    U : B\n{\n    a : u8 ,\n    b : {\n        1\n    }\n}\nx ;\ny\n"},
      {"match x { A { b } => {} C => d::{e, f} }", "match x {\n    A {\n        b\n    } => {}\n    C => d :: { e , f }\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Lexed lexed(c.source);
    ASSERT_TRUE(lexed.ok);
    // SpanMarks::None leaves positions out, so these rows depend on spacing and layout alone.
    EXPECT_EQ(testing::golden_text(lexed.tokens.slice(), lexed.spans, testing::SpanMarks::None), c.text);
  }
}

TEST(GoldenText, SpanMarks) {
  Lexed lexed("a 'b ('c :)\nd::e 'f \"q\" 'g <");
  ASSERT_TRUE(lexed.ok);
  auto& t = lexed.tokens.trees;
  // Guards the fixed indices below. The 17 trees count each lifetime as two, each `:` as one, and
  // the group as one entry followed by its contents, so changing the source text shifts every
  // later index.
  ASSERT_EQ(t.size(), 17u);
  t[0].span = Span::call_site();                     // a
  t[3].span = Span::call_site();                     // the group
  // This makes the two halves of 'c differ, so each gets its own mark: `'@callc@1:6`. When they
  // agree, as in 'b, one mark after the name serves both, and 'g with both halves at the call site
  // gets none.
  t[4].span = Span::call_site();                     // the apostrophe of 'c
  t[7].span = t[7].span.call_site_located_at();      // d
  t[9].span = Span::call_site();                     // the second `:`
  t[10].span = Span::input(99);                      // e
  t[11].span = t[11].span.call_site_located_at();    // the apostrophe of 'f
  // The new token takes over the old span, so the expected text shows the replaced value with the
  // position of the original "q", 2:8.
  t[13] = TokenTree::new_string("it's", t[13].span); // "q"
  t[14].span = Span::call_site();                    // 'g
  t[15].span = Span::call_site();
  t[16].spacing = Spacing::Joint;                    // `<` last, joint
  // A plain call-site span is normally left unmarked, as for a and the second `:`, while a
  // relocated one prints its position like an ordinary span, as d@2:0 does. The joint `<` at the
  // end suppresses the final newline.
  EXPECT_EQ(testing::golden_text(lexed.tokens.slice(), lexed.spans),
            "a 'b@1:2 ( '@callc@1:6 :@1:9 ) d@2:0 :@2:1: e@#99 'f@2:5 \"it\\'s\"@2:8 'g <@2:15");
}

// Invisible groups and joint characters last in a group, which no source
// text gives.
TEST(GoldenText, InvisibleGroupsAndJointBeforeAClose) {
  Lexed lexed("(a:) {b;}");
  ASSERT_TRUE(lexed.ok);
  auto& t = lexed.tokens.trees;
  ASSERT_EQ(t.size(), 6u);
  // Changing the delimiter on the group's single entry alters both its ends, since the closer has
  // no tree of its own.
  t[0].delimiter = Delimiter::None;
  t[2].spacing = Spacing::Joint;
  // A semicolon in a block is normally followed by a line break; being joint, this one is written
  // directly against the closing brace, so the spacing stays visible in the text.
  t[5].spacing = Spacing::Joint;
  EXPECT_EQ(testing::golden_text(lexed.tokens.slice(), lexed.spans, testing::SpanMarks::None),
            "<none> a :</none> {\n    b ;}\n");
}

// 100,000 nested groups lex (and fail to lex when unclosed) without deep
// recursion; the outermost group holds everything.
TEST(LexerNesting, HundredThousandParentheses) {
  constexpr size_t kDepth = 100'000;
  std::string source = std::string(kDepth, '(') + "x" + std::string(kDepth, ')');
  Lexed lexed(source);
  ASSERT_TRUE(lexed.ok) << lexed.error.message;
  const TokenStream& tokens = lexed.tokens;
  ASSERT_EQ(tokens.size(), kDepth + 1);
  // The outermost group counts the kDepth - 1 groups inside it plus x, which makes kDepth. The
  // innermost group, at index kDepth - 1, holds only x.
  EXPECT_EQ(tokens.trees[0].descendants, kDepth);
  EXPECT_EQ(tokens.trees[kDepth - 1].descendants, 1u);
  EXPECT_EQ(count_top_level(tokens.slice()), 1u);

  Lexed unclosed(std::string(kDepth, '['));
  ASSERT_FALSE(unclosed.ok);
  EXPECT_EQ(unclosed.error.message, "unclosed delimiter: `[`");
  // The innermost opener is reported here as well: the last of 100,000 brackets is at column
  // 99,999, counting from 0.
  EXPECT_EQ(position(unclosed.error.pos), "1:99999");
}

// A stream's trees may be appended to the stream itself, also when that
// grows the buffer, and a copy owns its trees.
TEST(TokenStreamStorage, SelfAppendAndCopy) {
  Lexed lexed("a ( b [ c ] ) d");
  ASSERT_TRUE(lexed.ok);
  TokenStream stream = lexed.tokens;
  // The slice refers to the stream's own buffer, so append must cope with its source moving when
  // the storage grows. Each round doubles the content, and three rounds turn one copy of the text
  // into eight.
  for (int round = 0; round < 3; ++round) stream.append(stream.slice());
  TokenStream copy = stream;
  // The original is cleared and refilled after the copy was made. If the two shared storage, the
  // copy would no longer read as eight repetitions.
  stream.trees.clear();
  stream.append(lexed.tokens.slice());
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += std::string(i == 0 ? "" : " ") + "a ( b [ c ] ) d";
  EXPECT_EQ(testing::rust_text(copy), expected);
  EXPECT_EQ(testing::rust_text(stream), "a ( b [ c ] ) d");
}

}  // namespace
}  // namespace tether
