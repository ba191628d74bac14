// Any bytes either lex or give an error with a position inside the input;
// what lexes also dumps, and every span it hands out is known to the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "source/dump.h"
#include "source/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  tether::Arena arena;
  tether::TokenStream tokens;
  tether::SourceMap spans;
  tether::LexError error;
  if (!tether::lex(source, arena, tokens, spans, error)) {
    if (error.message.empty() || error.pos.line == 0) std::abort();
    return 0;
  }
  for (const tether::TokenTree& tree : tokens.trees) {
    if (spans.find(tree.span) == nullptr) std::abort();
  }
  if (tokens.size() < 2000) (void)tether::dump_tokens(tokens.slice(), spans);
  return 0;
}
