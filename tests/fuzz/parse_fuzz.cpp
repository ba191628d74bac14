// Whatever lexes either parses as an item or gets an error with a message;
// a parsed item prints, and what it prints parses again and prints the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "source/lexer.h"

using namespace tether;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  Arena arena;
  TokenStream tokens;
  SourceMap spans;
  LexError lex_error;
  if (!lex(source, arena, tokens, spans, lex_error)) return 0;

  Error error;
  const DeriveInput* item = parse_derive_input(tokens.slice(), arena, error);
  if (item == nullptr) {
    if (error.empty() || error.messages[0].text.empty()) fuzz::fail("parse failed without a message", std::string(source));
    return 0;
  }
  TokenStream printed;
  print(*item, printed);

  Error again_error;
  const DeriveInput* again = parse_derive_input(printed.slice(), arena, again_error);
  if (again == nullptr) {
    fuzz::fail("printed item does not parse again",
               fuzz::render(printed.slice()) + "\n" + std::string(again_error.messages[0].text.view()));
  }
  TokenStream reprinted;
  print(*again, reprinted);
  if (fuzz::canonical(printed.slice()) != fuzz::canonical(reprinted.slice())) {
    fuzz::fail("printing is not stable", fuzz::render(printed.slice()) + "\n" + fuzz::render(reprinted.slice()));
  }
  return 0;
}
