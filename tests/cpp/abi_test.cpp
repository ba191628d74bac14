// The C ABI's own checks: malformed buffers and version mismatches come back
// as statuses with messages, never as crashes, and outputs free cleanly.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "abi/tether_abi.h"
#include "test_support.h"

namespace {

// A flat input buffer written from simple Rust text: words, one-character
// punctuation (joint when punctuation follows at once, and an apostrophe
// before a word, as in a lifetime), "string" literals
// and bracket groups. Every token gets its own span handle.
struct Buffer {
  // Tokens lie in reading order with a group ahead of its contents. A closing bracket adds no
  // token, so `struct S(u8);` is 0 `struct`, 1 `S`, 2 the group, 3 `u8`, 4 `;`, and the tests
  // index by this count.
  std::vector<tether_token> tokens;
  // Words and literals are appended here with nothing between them: `struct S;` leaves `structS`,
  // which is why byte 6 is the `S` in the tests that patch the text.
  std::string text;

  // Scans the source once, left to right. The source must have each string closed by a second
  // quote and its brackets balanced; the scan checks neither, does not compare the kinds of a
  // bracket pair, and knows no escapes inside a string.
  explicit Buffer(const std::string& source) {
    // Indices of the groups not yet closed, innermost last. They are indices and not pointers
    // because each push may move the token array.
    std::vector<size_t> open;
    // The header has no increment: each branch moves `at` past exactly what it consumed.
    for (size_t at = 0; at < source.size();) {
      char ch = source[at];
      // The cast matters here and below: the character functions are undefined for negative values
      // other than EOF, and a plain char may be negative for bytes beyond ASCII.
      if (std::isspace(static_cast<unsigned char>(ch))) {
        ++at;
      } else if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') {
        // Digits count as word characters from the first one on, so a number would also become an
        // identifier token.
        size_t end = at;
        while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_')) ++end;
        push_text(TETHER_IDENT, source.substr(at, end - at));
        at = end;
      } else if (ch == '"') {
        // The end is one past the closing quote, so the literal's text keeps both quotes, and any
        // bytes between them, such as `é`, are copied as they are.
        size_t end = source.find('"', at + 1) + 1;
        push_text(TETHER_LITERAL, source.substr(at, end - at));
        at = end;
      } else if (ch == '(' || ch == '[' || ch == '{') {
        tether_token& group = push(TETHER_GROUP);
        group.delimiter = ch == '(' ? TETHER_PAREN : ch == '[' ? TETHER_BRACKET : TETHER_BRACE;
        // All three spans share the group's one handle. A test that needs them to differ
        // overwrites one afterwards.
        group.open_span = group.close_span = group.span;
        open.push_back(tokens.size() - 1);
        ++at;
      } else if (ch == ')' || ch == ']' || ch == '}') {
        // Counts everything pushed since the group, at any depth. In `struct S([u8] u16);` the `]`
        // comes when 5 tokens exist and group 3 is open, giving 5 - 3 - 1 = 1; the `)` comes at 6
        // tokens with group 2 open, giving 3.
        tokens[open.back()].descendants = static_cast<uint32_t>(tokens.size() - open.back() - 1);
        open.pop_back();
        ++at;
      } else {
        tether_token& punct = push(TETHER_PUNCT);
        punct.punct = static_cast<uint8_t>(ch);
        ++at;
        // `at` already stands on the character after the punctuation, so both this test and the
        // next look one ahead, and both need the bounds check for punctuation that ends the
        // source.
        const bool lifetime = ch == '\'' && at < source.size() && std::isalpha(static_cast<unsigned char>(source[at]));
        // Brackets and quotes are punctuation to `ispunct` but start tokens of other kinds, so
        // they are excluded. In `xcrate::A` the first `:` is joint and the second, followed by a
        // letter, is not.
        if (lifetime || (at < source.size() && std::ispunct(static_cast<unsigned char>(source[at])) &&
                         std::string_view("()[]{}\"").find(source[at]) == std::string_view::npos)) {
          punct.flags = TETHER_FLAG_JOINT;
        }
      }
    }
  }

  // Appends a token with its other fields zero. Its span handle is its index plus one, so the
  // first is 1 and none is 0, the handle for the call site. The returned reference holds only
  // until the next push, which may move the array.
  tether_token& push(uint8_t kind) {
    tether_token token{};
    token.kind = kind;
    token.span = static_cast<uint32_t>(tokens.size() + 1);
    tokens.push_back(token);
    return tokens.back();
  }

  void push_text(uint8_t kind, const std::string& word) {
    tether_token& token = push(kind);
    // The offset has to be read before the word is appended, since it is the old end of the text.
    token.text_offset = static_cast<uint32_t>(text.size());
    token.text_len = static_cast<uint32_t>(word.size());
    text += word;
  }

  // Points into this buffer without copying, so the buffer must outlive the result. Elements
  // changed in place afterwards show through it; adding tokens or text may move the storage and
  // leave it stale.
  tether_input input() const { return {TETHER_ABI_VERSION, tokens.data(), tokens.size(), text.data(), text.size()}; }
};

// Ties one expansion to a scope: the destructor frees the output even when a failed ASSERT leaves
// the test early. Pointers taken from `output` must not be used after that.
struct Expansion {
  tether_output output{};
  explicit Expansion(const tether_input& input) { tether_expand(&input, &output); }
  ~Expansion() { tether_output_free(&output); }
  // Built from pointer and length, without counting on a terminator. The text is a message only
  // when the status is an error; after success it is the storage that the output tokens' offsets
  // refer to.
  std::string message() const { return std::string(output.text, output.text_len); }
};

struct MalformedCase {
  const char* name;
  const char* item;
  // Gets both objects because the version and the token pointer exist only in the input, while
  // token fields and text bytes are edited in the buffer. It must edit in place and not grow the
  // buffer, as the input already points into it.
  std::function<void(Buffer&, tether_input&)> damage;
  uint32_t status;
  const char* message;
};

TEST(Abi, RejectsMalformedBuffersWithAMessage) {
  // Two cases by number: in `struct S([u8] u16);`, 3 descendants for group 3 cover tokens 4 to 6.
  // That stays inside the 7 tokens, but the enclosing group ends at 5. With 0xFFFFFFFF
  // descendants, an end computed in 32 bits for group 2 would be 2 + 1 + 0xFFFFFFFF = 2 and look
  // valid; the text offset case wraps to 0 in the same way.
  const MalformedCase cases[] = {
      {"version", "struct S;", [](Buffer&, tether_input& in) { in.version = 0; }, TETHER_VERSION_MISMATCH,
       "tether ABI version mismatch: caller speaks version 0, core speaks version 1"},
      {"descendants past the end", "struct S(u8);", [](Buffer& b, tether_input&) { b.tokens[2].descendants = 3; },
       TETHER_INTERNAL_ERROR, "malformed input token 2: group descendants reach past the enclosing group"},
      {"descendants past the enclosing group", "struct S([u8] u16);", [](Buffer& b, tether_input&) { b.tokens[3].descendants = 3; },
       TETHER_INTERNAL_ERROR, "malformed input token 3: group descendants reach past the enclosing group"},
      {"descendants wrap around", "struct S(u8);", [](Buffer& b, tether_input&) { b.tokens[2].descendants = 0xFFFFFFFFu; },
       TETHER_INTERNAL_ERROR, "malformed input token 2: group descendants reach past the enclosing group"},
      {"text past the buffer", "struct S;", [](Buffer& b, tether_input&) { b.tokens[1].text_len = 100; }, TETHER_INTERNAL_ERROR,
       "malformed input token 1: text range lies outside the text buffer"},
      {"text offset overflows", "struct S;", [](Buffer& b, tether_input&) { b.tokens[1].text_offset = 0xFFFFFFFFu; },
       TETHER_INTERNAL_ERROR, "malformed input token 1: text range lies outside the text buffer"},
      {"empty identifier", "struct S;", [](Buffer& b, tether_input&) { b.tokens[1].text_len = 0; }, TETHER_INTERNAL_ERROR,
       "malformed input token 1: empty text"},
      {"illegal punctuation", "struct S;", [](Buffer& b, tether_input&) { b.tokens[2].punct = 'a'; }, TETHER_INTERNAL_ERROR,
       "malformed input token 2: illegal punctuation character"},
      {"NUL punctuation", "struct S;", [](Buffer& b, tether_input&) { b.tokens[2].punct = 0; }, TETHER_INTERNAL_ERROR,
       "malformed input token 2: illegal punctuation character"},
      {"unknown kind", "struct S;", [](Buffer& b, tether_input&) { b.tokens[0].kind = 9; }, TETHER_INTERNAL_ERROR,
       "malformed input token 0: unknown token kind"},
      {"unknown delimiter", "struct S();", [](Buffer& b, tether_input&) { b.tokens[2].delimiter = 4; }, TETHER_INTERNAL_ERROR,
       "malformed input token 2: unknown delimiter"},
      {"located-at input span", "struct S;", [](Buffer& b, tether_input&) { b.tokens[0].span |= TETHER_SPAN_LOCATED_AT; },
       TETHER_INTERNAL_ERROR, "malformed input token 0: span handle has the located-at bit set"},
      {"new string in the input", "#[doc = \"x\"] struct S;", [](Buffer& b, tether_input&) { b.tokens[4].flags = TETHER_FLAG_NEW_STRING; },
       TETHER_INTERNAL_ERROR, "malformed input token 4: input literal marked as a new string"},
      {"invalid UTF-8", "struct S;", [](Buffer& b, tether_input&) { b.text[6] = '\xC3'; }, TETHER_INTERNAL_ERROR,
       "malformed input: text buffer is not valid UTF-8"},
      {"null tokens", "struct S;", [](Buffer&, tether_input& in) { in.tokens = nullptr; }, TETHER_INTERNAL_ERROR,
       "malformed input: token array is null"},
      // The text is `doc"é"structS`: `é` takes bytes 4 and 5.
      {"text starts inside a character", "#[doc = \"é\"] struct S;",
       [](Buffer& b, tether_input&) { b.tokens[6].text_offset = 5, b.tokens[6].text_len = 1; }, TETHER_INTERNAL_ERROR,
       "malformed input token 6: text range splits a character"},
      {"text ends inside a character", "#[doc = \"é\"] struct S;",
       [](Buffer& b, tether_input&) { b.tokens[6].text_offset = 4, b.tokens[6].text_len = 1; }, TETHER_INTERNAL_ERROR,
       "malformed input token 6: text range splits a character"},
      {"literal text inside a character", "#[doc = \"é\"] struct S;",
       [](Buffer& b, tether_input&) { b.tokens[4].text_len = 2; }, TETHER_INTERNAL_ERROR,
       "malformed input token 4: text range splits a character"},
      {"identifier of punctuation", "#[doc = \"é\"] struct S;",
       [](Buffer& b, tether_input&) { b.tokens[6].text_offset = 3; }, TETHER_INTERNAL_ERROR,
       "malformed input token 6: text is no identifier"},
      {"identifier starting with a digit", "struct S;", [](Buffer& b, tether_input&) { b.text[6] = '1'; },
       TETHER_INTERNAL_ERROR, "malformed input token 1: text is no identifier"},
      {"identifier with a blank", "struct S;", [](Buffer& b, tether_input&) { b.tokens[0].text_len = 7, b.text[6] = ' '; },
       TETHER_INTERNAL_ERROR, "malformed input token 0: text is no identifier"},
      {"raw self", "struct self;", [](Buffer& b, tether_input&) { b.tokens[1].flags = TETHER_FLAG_RAW; },
       TETHER_INTERNAL_ERROR, "malformed input token 1: text is no raw identifier"},
      {"raw $crate", "struct xcrate;",
       [](Buffer& b, tether_input&) { b.text[6] = '$', b.tokens[1].flags = TETHER_FLAG_RAW; }, TETHER_INTERNAL_ERROR,
       "malformed input token 1: text is no raw identifier"},
      {"$ inside an identifier", "struct xcrate;", [](Buffer& b, tether_input&) { b.text[7] = '$'; },
       TETHER_INTERNAL_ERROR, "malformed input token 1: text is no identifier"},
      {"call-site span", "struct S;", [](Buffer& b, tether_input&) { b.tokens[1].span = 0; }, TETHER_INTERNAL_ERROR,
       "malformed input token 1: span handle 0, which stands for the call site"},
      {"call-site delimiter span", "struct S();", [](Buffer& b, tether_input&) { b.tokens[2].close_span = 0; },
       TETHER_INTERNAL_ERROR, "malformed input token 2: span handle 0, which stands for the call site"},
      {"located-at delimiter span", "struct S();",
       [](Buffer& b, tether_input&) { b.tokens[2].open_span |= TETHER_SPAN_LOCATED_AT; }, TETHER_INTERNAL_ERROR,
       "malformed input token 2: span handle has the located-at bit set"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Buffer buffer(c.item);
    tether_input input = buffer.input();
    // Runs after `input` is taken, so that it can alter the input itself, and before the
    // expansion, which reads both.
    c.damage(buffer, input);
    Expansion expansion(input);
    EXPECT_EQ(expansion.output.status, c.status);
    EXPECT_EQ(expansion.message(), c.message);
    // A rejected input yields the message alone, with no partial token list.
    EXPECT_EQ(expansion.output.tokens, nullptr);
    EXPECT_EQ(expansion.output.token_count, 0u);
  }
}

// Raw identifiers and identifiers beyond ASCII pass, and come back whole.
TEST(Abi, AcceptsRawAndNonAsciiIdentifiers) {
  // Tokens are 0 `#`, 1 the bracket group, 2 `doc`, 3 `=`, 4 the literal, 5 `struct`, 6 `S`, 7
  // `<`, 8 `T`. The constructor does not read `é` as a word, so the name is made by pointing `S`
  // at the two bytes inside the literal's text; the two ranges overlap.
  Buffer buffer("#[doc = \"é\"] struct S<T>(T);");
  buffer.tokens[6].text_offset = 4;  // the item is named `é`
  buffer.tokens[6].text_len = 2;
  buffer.tokens[8].flags = TETHER_FLAG_RAW;  // and its parameter `r#T`
  Expansion expansion(buffer.input());
  ASSERT_EQ(expansion.output.status, TETHER_OK) << expansion.message();
  std::string names;
  for (size_t i = 0; i < expansion.output.token_count; ++i) {
    const tether_token& token = expansion.output.tokens[i];
    if (token.kind != TETHER_IDENT) continue;
    const std::string text(expansion.output.text + token.text_offset, token.text_len);
    // `T` counts only with the raw flag. The field type, token 11, was left plain, so it adds
    // nothing to the list wherever it is repeated.
    if (text == "é" || (text == "T" && token.flags == TETHER_FLAG_RAW)) names += text + " ";
  }
  EXPECT_EQ(names, "T é T T ");  // `impl<.., r#T> .. for é<r#T> where r#T: 'static`
}

// rustc hands `$crate` over as one identifier.
TEST(Abi, AcceptsDollarCrateAsOneIdentifier) {
  // A `$` in the source would become a punctuation token of its own, so a placeholder letter keeps
  // the word whole until it is patched at byte 7.
  Buffer buffer("struct S(xcrate::A);");
  buffer.text[7] = '$';  // the text is `structSxcrateA`
  Expansion expansion(buffer.input());
  EXPECT_EQ(expansion.output.status, TETHER_OK) << expansion.message();
}

// The output as text: tokens separated by spaces, a joint punctuation
// character against the next token, each token followed by `@` and its span
// handle; a group as its opening delimiter alone, its spans all the same; a
// new string literal as its text in quotes.
std::string describe(const tether_output& output) {
  // Indexed by the delimiter value, so the order must agree with the TETHER_PAREN, TETHER_BRACKET
  // and TETHER_BRACE constants; `?` marks value 3.
  static constexpr char kOpen[] = "([{?";
  std::string text;
  for (size_t i = 0; i < output.token_count; ++i) {
    const tether_token& token = output.tokens[i];
    switch (token.kind) {
      case TETHER_IDENT: text.append(output.text + token.text_offset, token.text_len); break;
      case TETHER_PUNCT: text += static_cast<char>(token.punct); break;
      case TETHER_LITERAL:
        // A new string carries its bare contents, while other literals have any quotes in their
        // text already, so quotes are added only for the flag.
        if (token.flags == TETHER_FLAG_NEW_STRING) text += '"';
        text.append(output.text + token.text_offset, token.text_len);
        if (token.flags == TETHER_FLAG_NEW_STRING) text += '"';
        break;
      case TETHER_GROUP:
        text += kOpen[token.delimiter];
        // The text shows one span per group, so the other two are checked here or a difference
        // would go unseen.
        EXPECT_TRUE(token.open_span == token.span && token.close_span == token.span) << i;
        break;
    }
    text += "@" + std::to_string(token.span);
    if (!(token.kind == TETHER_PUNCT && token.flags == TETHER_FLAG_JOINT)) text += ' ';
  }
  return text;
}

// An item the derive refuses comes back as its compile error: the path at
// the error's start span, the brace group and the new string at its end
// span (here the same), and the compiler reports the message from them.
TEST(Abi, RefusedItemsComeBackAsCompileErrorTokens) {
  struct Case {
    const char* item;
    const char* message;
    // Counted as the buffer hands handles out, index plus one: in `struct S<'x, 'y>;` handle 3 is
    // the `<`, and in the union item handle 6 is `union`, after `#`, two groups and two words.
    uint32_t span;  // handle of the token the error is reported at; 0: the call site
  };
  const Case cases[] = {
      {"pub fn f() {}", "expected one of: `struct`, `enum`, `union`", 2},
      {"", "unexpected end of input, expected one of: `struct`, `enum`, `union`", 0},
      {"struct S<'x, 'y>;", "derive(Tetherable) cannot have multiple lifetime parameters", 3},
      {"#[tether(prove_covariance_manually)] union U<'x> { a: u8 }",
       "derive(Tetherable) cannot prove covariance manually for a union", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Buffer buffer(c.item);
    Expansion expansion(buffer.input());
    // A refusal is a successful expansion: the error travels in the output tokens, not in the
    // status.
    ASSERT_EQ(expansion.output.status, TETHER_OK) << expansion.message();
    // Located there, resolved at the call site.
    const std::string at = "@" + std::to_string(c.span == 0 ? 0 : c.span | TETHER_SPAN_LOCATED_AT);
    // The first `:` of each pair is joint and so has no space after it. No `}` is expected, since
    // a group is described by its opening delimiter alone.
    EXPECT_EQ(describe(expansion.output), ":" + at + ":" + at + " core" + at + " :" + at + ":" + at + " compile_error" +
                                              at + " !" + at + " {" + at + " \"" + c.message + "\"" + at + " ");
  }
}

TEST(Abi, NullInputIsAnErrorAndFreeingTwiceIsHarmless) {
  tether_output output{};
  tether_expand(nullptr, &output);
  EXPECT_EQ(output.status, TETHER_INTERNAL_ERROR);
  EXPECT_EQ(std::string(output.text, output.text_len), "no input given");
  tether_output_free(&output);
  // The second call gets the same struct as the first left it, which is why the text pointer is
  // then checked to be null.
  tether_output_free(&output);
  EXPECT_EQ(output.text, nullptr);
  // There is no output to inspect here; the check is that the call returns.
  tether_expand(nullptr, nullptr);
}

TEST(Abi, AcceptsWellFormedInputNestedAnyDepth) {
  // Deep enough that a core recursing once per nested group would be likely to exhaust the stack.
  // The buffer keeps its open groups in a vector, so building the item does not recurse either.
  const int depth = 100000;
  std::string deep = "struct S(" + std::string(depth, '[') + "u8" + std::string(depth, ']') + ");";
  for (const std::string& item : {std::string("struct S;"), std::string("#[doc = \"é\"] enum E { A(u8), B }"), deep}) {
    // Cut to 40 characters because the deep item is over 200,000 long and would swamp a failure
    // report.
    SCOPED_TRACE(item.substr(0, 40));
    Buffer buffer(item);
    Expansion expansion(buffer.input());
    EXPECT_EQ(expansion.output.status, TETHER_OK) << expansion.message();
  }
}

}  // namespace

// The sizes and offsets that the bridge's mirrors of the C structs assert
// (bridge/abi.rs, in units of a pointer P) are the C structs' own, field by
// field: a field added, moved or resized on one side only fails here.
TEST(Abi, BridgeAssertsTheLayoutOfTheCStructs) {
  // Offsets are compared in bytes, with the bridge's multiples of P scaled by this build's pointer
  // size, so the same assertions serve 32-bit and 64-bit targets.
  constexpr size_t P = sizeof(void*);
  // The keys must be spelled as the loop below builds them: `size` and the Rust type name, or type
  // and field joined by a dot.
  const std::map<std::string, size_t> layout = {
      {"size usize", sizeof(size_t)},
      {"size Token", sizeof(tether_token)},
      {"Token.kind", offsetof(tether_token, kind)},
      {"Token.flags", offsetof(tether_token, flags)},
      {"Token.delimiter", offsetof(tether_token, delimiter)},
      {"Token.punct", offsetof(tether_token, punct)},
      {"Token.text_offset", offsetof(tether_token, text_offset)},
      {"Token.text_len", offsetof(tether_token, text_len)},
      {"Token.span", offsetof(tether_token, span)},
      {"Token.open_span", offsetof(tether_token, open_span)},
      {"Token.close_span", offsetof(tether_token, close_span)},
      {"Token.descendants", offsetof(tether_token, descendants)},
      {"Token.source", offsetof(tether_token, source)},
      {"size Input", sizeof(tether_input)},
      {"Input.version", offsetof(tether_input, version)},
      {"Input.tokens", offsetof(tether_input, tokens)},
      {"Input.token_count", offsetof(tether_input, token_count)},
      {"Input.text", offsetof(tether_input, text)},
      {"Input.text_len", offsetof(tether_input, text_len)},
      {"size Output", sizeof(tether_output)},
      {"Output.status", offsetof(tether_output, status)},
      {"Output.tokens", offsetof(tether_output, tokens)},
      {"Output.token_count", offsetof(tether_output, token_count)},
      {"Output.text", offsetof(tether_output, text)},
      {"Output.text_len", offsetof(tether_output, text_len)},
  };
  const std::string bridge =
      tether::testing::read_file(tether::testing::test_data("") / ".." / ".." / "bridge" / "abi.rs");
  // `size_of::<Token>() == 32`, `offset!(Input, tokens) == P`, `== 2 * P`.
  const std::regex assertion(
      R"((?:size_of::<(\w+)>\(\)|offset!\((\w+), (\w+)\)) == (?:(\d+) \* P|(\d+)|P)\b)");
  std::map<std::string, size_t> asserted;
  // The iterator refers to both `bridge` and `assertion`, so they have to be named variables that
  // outlive the loop.
  for (auto it = std::sregex_iterator(bridge.begin(), bridge.end(), assertion); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string key = m[1].matched ? "size " + m[1].str() : m[2].str() + "." + m[3].str();
    // Group 4 is a multiple of P, group 5 a plain byte count, and neither means P itself. With
    // 8-byte pointers, `== 2 * P` gives 16, `== 32` gives 32 and `== P` gives 8. If a key is
    // asserted twice, the later value replaces the earlier.
    asserted[key] = m[4].matched ? std::stoul(m[4].str()) * P : m[5].matched ? std::stoul(m[5].str()) : P;
  }
  // Comparing whole maps also catches an assertion missing from the bridge or one for a field not
  // listed above, and fails if the pattern matches nothing at all.
  EXPECT_EQ(asserted, layout);
}

