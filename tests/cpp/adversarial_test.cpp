// Hostile input through the whole expansion: text lexed, derived, and the
// same tokens once more through the C ABI as the bridge hands them over.
// Every case either expands to an impl that reads back as the same tokens
// or ends in a clear error; which one is part of the case. Sizes are far
// beyond real items (nesting 100,000 deep, 100,000 fields, 1 MB names), so
// any recursion without a limit or any quadratic step shows here as a
// crash or a hang. How the cost grows is measured in bench/, not here.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz/fuzz_support.h"
#include "abi/tether_abi.h"
#include "derive/derive.h"
#include "abi_buffer.h"
#include "test_support.h"

namespace tether {
namespace {

namespace fs = std::filesystem;

std::string repeat(std::string_view text, size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

// `make(i)` for i in [0, n), each followed by `separator`.
template <class Make>
std::string list(size_t n, std::string_view separator, Make make) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += make(i);
    out += separator;
  }
  return out;
}

std::string num(size_t i) { return std::to_string(i); }

constexpr size_t kDeep = 100000;
constexpr size_t kShallow = 200;  // under the parser's nesting limit
constexpr size_t kMany = 100000;
constexpr size_t kManyManual = 10000;  // the manual form writes ~80 tokens a field
constexpr size_t kMegabyte = 1 << 20;

const std::string kManual = "#[tether(prove_covariance_manually)] ";
const std::string kTooDeep = "nesting too deep: the item nests more than 512 levels";

// What the expansion made of a text: the lexer's error, the first message
// of the derive's error, or "impl".
struct Expansion {
  std::string result;
  size_t output_tokens = 0;
};

constexpr std::string_view kImpl = "impl";

// Runs the derive on `source` directly and through the ABI; checks that
// both agree and that an impl, written out as Rust, lexes back to itself.
Expansion expand(std::string_view source) {
  testing::Lexed lexed(source);
  if (!lexed.ok) return {"lex error: " + lexed.error.message};

  Arena arena;
  const testing::Derived derived = testing::derive(lexed.tokens.slice(), arena);
  const TokenStream& out = derived.tokens;
  Expansion expansion{std::string(kImpl), out.size()};
  if (!derived.error.empty()) {
    expansion.result = testing::first_message(derived.error);
  } else if (out.empty()) {
    expansion.result = "empty output";
  } else {
    EXPECT_TRUE(out.trees[0].is_ident("unsafe") && out.trees[1].is_ident("impl"));
    const std::string text = fuzz::render(out.slice());
    testing::Lexed relexed(text);
    EXPECT_TRUE(relexed.ok) << relexed.error.message;
    EXPECT_TRUE(fuzz::canonical(out.slice()) == fuzz::canonical(relexed.tokens.slice()))
        << "the impl does not read back as itself";
  }

  AbiBuffer buffer(lexed.tokens);
  const tether_input input = buffer.input();
  tether_output output;
  tether_expand(&input, &output);
  EXPECT_EQ(output.status, TETHER_OK) << std::string(output.text, output.text_len);
  EXPECT_EQ(output.token_count, out.size()) << "the ABI's output differs from the core's";
  tether_output_free(&output);
  return expansion;
}

struct Case {
  const char* name;
  std::string source;
  std::string_view result;  // "impl", the derive's error message or "lex error: ..."
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand(c.source).result, c.result);
  }
}

// Nesting 100,000 deep through every construct the parser descends into is
// refused at the limit; the same shapes 200 deep expand, in the manual form
// too, whose proofs walk and rewrite every field type. Token trees that the
// parser keeps verbatim (attribute arguments, macro calls) may nest freely.
TEST(Adversarial, DeepNesting) {
  auto nest = [](std::string_view open, std::string_view inner, std::string_view close, size_t depth) {
    return repeat(open, depth) + std::string(inner) + repeat(close, depth);
  };
  auto shapes = [&](size_t depth) {
    return std::vector<std::pair<const char*, std::string>>{
        {"parentheses", nest("(", "&'a u8", ")", depth)},
        {"slices", nest("[", "&'a u8", "]", depth)},
        {"arrays with block lengths", "[u8; " + nest("{", "1", "}", depth) + "]"},
        {"generic arguments", nest("Vec<", "&'a u8", ">", depth)},
        {"references", repeat("&'a ", depth) + "u8"},
        {"double references", repeat("&&", depth / 2) + "u8"},
        {"pointers", repeat("*const ", depth) + "u8"},
        {"tuples", nest("(u8, ", "&'a u8", ")", depth)},
        {"function pointers", nest("fn(", "&'a u8", ")", depth)},
        // The innermost self type is no parameter: the manual form refuses
        // an associated type of one.
        {"qualified paths", nest("<", "&'a T", " as Tr>::A", depth)},
    };
  };
  std::vector<Case> cases;
  for (auto& [name, type] : shapes(kDeep)) {
    cases.push_back({name, "struct S<'a, T>(" + type + ");", kTooDeep});
  }
  for (auto& [name, type] : shapes(kShallow)) {
    cases.push_back({name, "struct S<'a, T>(" + type + ");", kImpl});
    cases.push_back({name, kManual + "struct S<'a, T>(" + type + ");", kImpl});
  }
  cases.push_back({"where clause", "struct S<T> where T: " + nest("Tr<", "u8", ">", kDeep) + ";", kTooDeep});
  cases.push_back({"bounds", "struct S<T: " + nest("Tr<A: ", "B", ">", kDeep) + ">;", kTooDeep});
  cases.push_back({"attribute arguments", "#[a" + nest("(", "x", ")", kDeep) + "] struct S;", kImpl});
  cases.push_back({"doc attribute in a group", "#[doc = " + nest("(", "\"x\"", ")", kDeep) + "] struct S;", kImpl});
  cases.push_back({"macro type", "struct S<'a>(m!" + nest("(", "&'a u8", ")", kDeep) + ");", kImpl});
  cases.push_back({"macro type, manual", kManual + "struct S<'a, T>(m!" + nest("[", "&'a T", "]", kDeep) + ");",
                   "derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the "
                   "type out, or leave out prove_covariance_manually"});
  cases.push_back({"macro in an array length", "struct S([u8; m!" + nest("{", "1", "}", kDeep) + "]);", kImpl});
  cases.push_back({"unclosed", "struct S(" + repeat("(", kDeep) + ");", "lex error: unclosed delimiter: `(`"});
  expect_cases(cases);
}

// Flat chains in array lengths and discriminants are no nesting, however
// long: the manual form visits and rewrites them inside every field type.
TEST(Adversarial, LongChains) {
  const std::string sum = "1" + repeat(" + 1", kDeep);
  const std::string calls = "N" + repeat(".f(x)[0].g", kDeep) + " as usize";
  const std::vector<Case> cases = {
      {"sum in an array length", "struct S<'a>(&'a [u8; " + sum + "]);", kImpl},
      {"sum in an array length, manual", kManual + "struct S<'a, T>(&'a [T; " + sum + "]);", kImpl},
      {"postfix chain, manual", kManual + "struct S<'a, T>([&'a T; " + calls + "]);", kImpl},
      {"sum in a discriminant", "enum E<'a> { A(&'a u8) = " + sum + " }", kImpl},
      {"sum in a const argument, manual", kManual + "struct S<'a>(A<'a, { " + sum + " }>);", kImpl},
  };
  expect_cases(cases);
}

// Items far longer than real ones: every form of the impl, with the
// manual form's walks over every field and variant.
TEST(Adversarial, LongItems) {
  const size_t n = kMany;
  const size_t m = kManyManual;
  auto fields = [](size_t count, std::string_view type) {
    return list(count, ", ", [&](size_t i) { return "f" + num(i) + ": " + std::string(type); });
  };
  const std::vector<Case> cases = {
      {"named fields, no lifetime", "struct S { " + fields(n, "u8") + "}", kImpl},
      {"named fields, covariant", "struct S<'a> { " + fields(n, "&'a u8") + "}", kImpl},
      {"named fields, manual", kManual + "struct S<'a, T> { " + fields(m, "&'a T") + "}", kImpl},
      {"tuple fields, manual", kManual + "struct S<'a>(" + repeat("Vec<&'a str>, ", m) + ");", kImpl},
      {"variants, manual",
       kManual + "enum E<'a, T> { " + list(m, ", ", [](size_t i) { return "V" + num(i) + "(&'a T)"; }) + "}", kImpl},
      {"unit variants, covariant",
       "enum E<'a> { " + list(n, ", ", [](size_t i) { return "V" + num(i); }) + "A(&'a u8) }", kImpl},
      {"type parameters", "struct S<" + list(10000, ", ", [](size_t i) { return "T" + num(i) + ": Clone"; }) + ">;",
       kImpl},
      {"type parameters, manual",
       kManual + "struct S<'a, " + list(10000, ", ", [](size_t i) { return "T" + num(i); }) + ">(" +
           list(10000, ", ", [](size_t i) { return "&'a T" + num(i); }) + ");",
       kImpl},
      {"lifetime parameters", "struct S<" + list(10000, ", ", [](size_t i) { return "'a" + num(i); }) + ">;",
       "derive(Tetherable) cannot have multiple lifetime parameters"},
      {"attributes", repeat("#[a] ", n) + "struct S;", kImpl},
      {"bounds", "struct S<T: " + repeat("Tr + ", n) + "Tr>;", kImpl},
      {"where predicates", "struct S<T> where " + repeat("T: Tr, ", n) + ";", kImpl},
      {"path segments", "struct S<'a>(" + repeat("a::", n) + "B<'a>);", kImpl},
      {"tuple elements", "struct S<'a>((" + repeat("&'a u8, ", n) + "));", kImpl},
      {"fields after an error", "struct S { " + fields(n, "u8") + "f: , }", "expected type"},
  };
  expect_cases(cases);
}

// One-megabyte names, literals and comments wherever the item may hold them.
TEST(Adversarial, LongIdentifiersAndLiterals) {
  const std::string name = repeat("a", kMegabyte);
  const std::string text = repeat("x", kMegabyte);
  const std::vector<Case> cases = {
      {"item name", "struct " + name + ";", kImpl},
      {"field name", "struct S<'a> { " + name + ": &'a u8 }", kImpl},
      {"field name, manual", kManual + "struct S<'a> { " + name + ": &'a u8 }", kImpl},
      {"lifetime name", "struct S<'" + name + ">(&'" + name + " u8);", kImpl},
      {"type parameter", "struct S<" + name + ">(" + name + ");", kImpl},
      {"raw identifier", "struct r#" + name + ";", kImpl},
      {"string in an attribute", "#[a = \"" + text + "\"] struct S;", kImpl},
      {"raw string", "#[a = r##\"" + text + "\"##] struct S;", kImpl},
      {"byte string", "#[a = b\"" + text + "\"] struct S;", kImpl},
      {"escapes", "#[a = \"" + repeat("\\n\\u{10FFFF}", kMegabyte / 12) + "\"] struct S;", kImpl},
      {"integer array length", "struct S([u8; " + repeat("1", kMegabyte) + "]);", kImpl},
      {"doc comment", "/// " + text + "\nstruct S;", kImpl},
      {"block doc comment", "/** " + text + " */ struct S;", kImpl},
      {"line comment", "// " + text + "\nstruct S;", kImpl},
      {"nested block comments", repeat("/*", 100000) + repeat("*/", 100000) + "struct S;", kImpl},
      {"whitespace", repeat(" \n\t", kMegabyte) + "struct S;", kImpl},
      {"unterminated string", "#[a = \"" + text + "] struct S;", "lex error: unterminated double quote string"},
      {"name of a keyword", "struct " + repeat("struct ", 1000) + ";", "expected identifier"},
  };
  expect_cases(cases);
}

// Each byte alone, inside an otherwise valid item and inside a string
// literal: bytes above 0x7F are malformed UTF-8 on their own; whitespace
// leaves an empty item; anything else is a token the item cannot hold, a
// character no token may start with, or (in a string) part of the text.
TEST(Adversarial, EveryByteValue) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const std::string alone(1, byte);
    SCOPED_TRACE("byte " + num(value));
    const std::string result = expand(alone).result;
    const std::string in_item = expand("struct S<'a> { a: &'a u8, " + alone + " }").result;
    const std::string in_string = expand("#[a = \"" + alone + "\"] struct S;").result;
    if (value >= 0x80) {
      EXPECT_EQ(result, "lex error: invalid UTF-8 in source");
      EXPECT_EQ(in_item, "lex error: invalid UTF-8 in source");
      EXPECT_EQ(in_string, "lex error: invalid UTF-8 in source");
      continue;
    }
    EXPECT_NE(result, kImpl);
    EXPECT_FALSE(result.empty());
    EXPECT_FALSE(in_item.empty());
    EXPECT_FALSE(in_string.empty());
    const bool space = byte == ' ' || (byte >= '\t' && byte <= '\r');
    if (space) {
      EXPECT_EQ(result, "unexpected end of input, expected one of: `struct`, `enum`, `union`");
      EXPECT_EQ(in_item, kImpl);
    }
    const bool string_char = byte != '"' && byte != '\\' && byte != '\r';
    EXPECT_EQ(in_string == kImpl, string_char) << in_string;
  }
}

// The expander refuses malformed UTF-8 with the position of the first bad
// sequence, wherever it stands and whatever its kind.
TEST(Adversarial, InvalidUtf8ThroughTheExpander) {
  const fs::path expander = fs::read_symlink("/proc/self/exe").parent_path() / "tether-expand";
  if (!fs::exists(expander)) GTEST_SKIP() << "tether-expand is not built beside the tests";
  struct Utf8Case {
    const char* name;
    std::string source;
    const char* position;
  };
  const Utf8Case cases[] = {
      {"lone continuation byte", "struct S\x80;", "1:9"},
      {"overlong slash", "struct S;\n// \xC0\xAF", "2:4"},
      {"overlong NUL", "struct \xE0\x80\x80;", "1:8"},
      {"surrogate", "#[a = \"\xED\xA0\x80\"] struct S;", "1:8"},
      {"above U+10FFFF", "struct S(\xF4\x90\x80\x80);", "1:10"},
      {"truncated at the end", "struct S; \xF0\x9F\x98", "1:11"},
      {"after multibyte characters", "struct \xC3\xA9\xC3\xA9\xFF;", "1:10"},
      {"in a raw string", "#[a = r#\"\xFE\"#] struct S;", "1:10"},
      {"in a doc comment", "/// ok\n/// \xC3(\nstruct S;", "2:5"},
      {"byte order mark then junk", "\xEF\xBB\xBF\xFFstruct S;", "1:2"},
  };
  const fs::path file = fs::path(::testing::TempDir()) / ("adversarial-" + std::to_string(::getpid()) + ".rs");
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::write_file(file, c.source);
    const std::string command = "'" + expander.string() + "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[256];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(out, "error: the input is not valid UTF-8\n --> " + file.string() + ":" + c.position + "\n\n");
  }
  fs::remove(file);
}

}  // namespace
}  // namespace tether
