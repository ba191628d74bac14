// Token trees laid out as the Rust bridge lays them out for the C ABI, for
// tests and benchmarks that call the core through `tether_expand`.
#pragma once

#include <string>
#include <vector>

#include "abi/tether_abi.h"
#include "tokens/token.h"

namespace tether {

struct AbiBuffer {
  std::vector<tether_token> tokens;
  std::string text;

  explicit AbiBuffer(const TokenStream& stream) {
    tokens.reserve(stream.size());
    for (const TokenTree& tree : stream.trees) {
      tether_token token{};
      token.kind = static_cast<uint8_t>(tree.kind);
      token.span = tree.span.bits;
      token.source = TETHER_NO_SOURCE;
      if (tree.kind == TokenKind::Ident || tree.kind == TokenKind::Literal) {
        token.flags = tree.raw ? TETHER_FLAG_RAW : 0;
        token.text_offset = static_cast<uint32_t>(text.size());
        token.text_len = static_cast<uint32_t>(tree.text.size());
        text += tree.text;
      } else if (tree.kind == TokenKind::Punct) {
        token.punct = static_cast<uint8_t>(tree.punct);
        token.flags = tree.spacing == Spacing::Joint ? TETHER_FLAG_JOINT : 0;
      } else {
        token.delimiter = static_cast<uint8_t>(tree.delimiter);
        token.open_span = tree.open.bits;
        token.close_span = tree.close.bits;
        token.descendants = tree.descendants;
      }
      tokens.push_back(token);
    }
  }

  tether_input input() const { return {TETHER_ABI_VERSION, tokens.data(), tokens.size(), text.data(), text.size()}; }
};

}  // namespace tether
