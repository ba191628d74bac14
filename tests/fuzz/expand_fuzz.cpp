// The whole expansion on arbitrary text. Whatever lexes expands to either
// an impl or an error, never to a fault in the derive, whose compile-error tokens are what the compiler
// receives; either one, written out as Rust text, lexes again to the same
// tokens: the derive never writes a stream that the compiler could not have
// read from source.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "derive/derive.h"
#include "fuzz_support.h"
#include "source/lexer.h"

using namespace tether;

namespace {

bool starts_with_words(TokenSlice out, std::initializer_list<std::string_view> words) {
  uint32_t i = 0;
  for (std::string_view word : words) {
    if (i >= out.size) return false;
    const TokenTree& tree = out[i++];
    if (word.size() == 1 && !std::isalnum(static_cast<unsigned char>(word[0]))) {
      if (!tree.is_punct(word[0])) return false;
    } else if (!tree.is_ident(word)) {
      return false;
    }
  }
  return true;
}

// The impl, after the lint attribute that may stand before it
// (`#[allow(deprecated)]`).
TokenSlice after_outer_attribute(TokenSlice out) {
  if (out.size < 2 || !out[0].is_punct('#') || out[1].kind != TokenKind::Group ||
      out[1].delimiter != Delimiter::Bracket)
    return out;
  const uint32_t impl = out[1].next(1);
  return {out.data + impl, out.size - impl};
}

bool is_compile_error(TokenSlice out) {
  return starts_with_words(out, {":", ":", "core", ":", ":", "compile_error", "!"});
}

// Every top-level run is `::core::compile_error!{"text"}`.
bool all_compile_errors(TokenSlice out) {
  for (uint32_t i = 0; i < out.size;) {
    if (!is_compile_error({out.data + i, out.size - i})) return false;
    i += 7;
    if (i >= out.size || out[i].kind != TokenKind::Group || out[i].delimiter != Delimiter::Brace) return false;
    if (out[i].descendants != 1 || out[i + 1].kind != TokenKind::Literal) return false;
    i = out[i].next(i);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  Arena arena;
  TokenStream tokens;
  SourceMap spans;
  LexError lex_error;
  if (!lex(source, arena, tokens, spans, lex_error)) return 0;

  TokenStream output;
  Error error;
  const Outcome outcome = tetherable_derive(tokens.slice(), arena, output, error);
  if (outcome == Outcome::Fault) fuzz::fail("internal fault", std::string(error.messages.front().text.view()) + "\n" + std::string(source));
  if (outcome == Outcome::Impl) {
    if (!starts_with_words(after_outer_attribute(output.slice()), {"unsafe", "impl"})) fuzz::fail("expansion is no impl", fuzz::render(output.slice()));
  } else {
    if (error.empty()) fuzz::fail("refused without a message", std::string(source));
    if (!output.empty()) fuzz::fail("refused after writing tokens", fuzz::render(output.slice()));
    // What the C ABI hands the compiler for a refused item.
    append_compile_error(error, arena, output);
    if (!all_compile_errors(output.slice())) fuzz::fail("malformed compile error", fuzz::render(output.slice()));
  }
  TokenSlice out = output.slice();

  std::string text = fuzz::render(out);
  Arena relex_arena;
  TokenStream relexed;
  SourceMap relexed_spans;
  if (!lex(text, relex_arena, relexed, relexed_spans, lex_error)) {
    fuzz::fail("expansion does not lex again", text + "\n" + lex_error.message);
  }
  std::string expected = fuzz::canonical(out);
  std::string actual = fuzz::canonical(relexed.slice());
  if (expected != actual) fuzz::fail("expansion lexes again to other tokens", text + "\n--- written\n" + expected + "--- read\n" + actual);
  return 0;
}
