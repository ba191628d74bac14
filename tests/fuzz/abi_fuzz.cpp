// The C ABI on arbitrary buffers. The first byte chooses how the rest is
// read: as Rust text, lexed and laid out as the bridge lays out a derive's
// input; or as raw token records (eight bytes each, their count in the
// second byte) followed by the text buffer. Either way the call returns a
// status: a message on failure, or an output whose groups nest, whose texts
// lie inside its buffer and whose spans and copied literals name the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "abi/tether_abi.h"
#include "fuzz_support.h"
#include "source/lexer.h"
#include "util/utf8.h"

using namespace tether;

namespace {

// Owns the memory that `tether_input` points into. Tokens refer to `text` by offset and length, so
// it may grow while being filled, but neither member may change once the input has been built.
struct Buffer {
  std::vector<tether_token> tokens;
  std::string text;
};

// Gives false for text that does not lex, and the run then ends without a call to the ABI. Texts
// are copied into `buffer`, so nothing in it depends on the local arena.
bool from_rust_text(std::string_view source, Buffer& buffer) {
  Arena arena;
  TokenStream tokens;
  SourceMap spans;
  LexError error;
  if (!lex(source, arena, tokens, spans, error)) return false;
  for (const TokenTree& tree : tokens.trees) {
    // Zeroed first, since each kind below fills only its own fields.
    tether_token token{};
    token.kind = static_cast<uint8_t>(tree.kind);
    token.span = tree.span.bits;
    token.source = TETHER_NO_SOURCE;
    switch (tree.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal:
        token.flags = tree.raw ? TETHER_FLAG_RAW : 0;
        // The offset is taken before the text is appended: `ab` then `c` gives offsets 0 and 2,
        // lengths 2 and 1, and the text `abc`.
        token.text_offset = static_cast<uint32_t>(buffer.text.size());
        token.text_len = static_cast<uint32_t>(tree.text.size());
        buffer.text += tree.text;
        break;
      case TokenKind::Punct:
        token.punct = static_cast<uint8_t>(tree.punct);
        token.flags = tree.spacing == Spacing::Joint ? TETHER_FLAG_JOINT : 0;
        break;
      case TokenKind::Group:
        token.delimiter = static_cast<uint8_t>(tree.delimiter);
        token.open_span = tree.open.bits;
        token.close_span = tree.close.bits;
        token.descendants = tree.descendants;
        break;
    }
    buffer.tokens.push_back(token);
  }
  return true;
}

void from_records(std::string_view bytes, Buffer& buffer) {
  if (bytes.empty()) return;
  size_t count = static_cast<unsigned char>(bytes[0]);
  bytes.remove_prefix(1);
  // Stops at the count or when fewer than eight bytes are left, and the remainder becomes the
  // text. With 20 bytes after the count byte, a count of 1 leaves 12 bytes of text, and a count of
  // 2 or more leaves 4.
  for (size_t i = 0; i < count && bytes.size() >= 8; ++i, bytes.remove_prefix(8)) {
    auto b = [&](int at) { return static_cast<uint8_t>(bytes[at]); };
    tether_token token{};
    token.kind = b(0) % 5;
    token.flags = b(1) & 3;
    token.delimiter = b(2) % 5;
    token.punct = b(3);
    // The remainders keep values small but not valid: offset 63 with length 15 ends at 78, which
    // may lie past the text.
    token.text_offset = b(4) % 64;
    token.text_len = b(5) % 16;
    token.span = b(6) == 0xFF ? TETHER_SPAN_LOCATED_AT | 1 : b(6);
    token.open_span = token.close_span = token.span;
    // Either the largest possible count or one from 0 to 31, which can still exceed the tokens
    // that follow.
    token.descendants = b(7) == 0xFF ? 0xFFFFFFFFu : b(7) % 32;
    token.source = TETHER_NO_SOURCE;
    buffer.tokens.push_back(token);
  }
  buffer.text.assign(bytes);
}

using Handles = std::unordered_set<uint32_t>;

Handles input_spans(const Buffer& input) {
  // Handle 0 is accepted in an output even when no input token carries it.
  Handles handles{0};
  for (const tether_token& token : input.tokens) handles.insert({token.span, token.open_span, token.close_span});
  return handles;
}

// The flag bit is cleared before the lookup, so an output may use an input handle either plain or
// flagged.
bool names_input_span(uint32_t span, const Handles& input) { return input.count(span & ~TETHER_SPAN_LOCATED_AT) != 0; }

bool on_char_boundary(const tether_output& output, uint64_t offset) {
  // An offset at the end of the text counts as a boundary and must not be read, as there is no
  // byte there.
  return offset >= output.text_len || !utf8::is_continuation(output.text[offset]);
}

void check_output(const tether_output& output, const Buffer& input) {
  const size_t input_count = input.tokens.size();
  const Handles spans = input_spans(input);
  if (output.status != TETHER_OK) {
    if (output.token_count != 0 || output.text_len == 0) fuzz::fail("failure without a message", "");
    return;
  }
  if (output.token_count == 0) fuzz::fail("empty expansion", "");
  // A stack of the index just past each open group, innermost last. Groups ending at `i` are
  // popped before token `i` is looked at, several at once if they end together, so the limit below
  // is always greater than `i`.
  std::vector<size_t> ends;
  for (size_t i = 0; i < output.token_count; ++i) {
    while (!ends.empty() && ends.back() == i) ends.pop_back();
    const tether_token& token = output.tokens[i];
    size_t limit = ends.empty() ? output.token_count : ends.back();
    if (token.kind == TETHER_GROUP) {
      // The group itself takes one place: at index 2 with limit 5 it may have at most 2
      // descendants, tokens 3 and 4.
      if (token.descendants >= limit - i) fuzz::fail("output group reaches past its parent", std::to_string(i));
      ends.push_back(i + 1 + token.descendants);
    }
    if (!names_input_span(token.span, spans)) fuzz::fail("output span names no input span", std::to_string(i));
    if (token.kind == TETHER_GROUP && !(names_input_span(token.open_span, spans) && names_input_span(token.close_span, spans))) {
      fuzz::fail("output group delimiter span names no input span", std::to_string(i));
    }
    // A copied literal names an input token by index, so its own text range is not checked.
    bool copied = token.kind == TETHER_LITERAL && token.source != TETHER_NO_SOURCE;
    if (copied && token.source >= input_count) fuzz::fail("output literal copies no input token", "");
    // Widened to 64 bits so that a large offset plus a length cannot wrap round and appear to fit.
    if ((token.kind == TETHER_IDENT || token.kind == TETHER_LITERAL) && !copied &&
        uint64_t(token.text_offset) + token.text_len > output.text_len) {
      fuzz::fail("output text lies outside the buffer", std::to_string(i));
    }
    if ((token.kind == TETHER_IDENT || token.kind == TETHER_LITERAL) && !copied &&
        !(on_char_boundary(output, token.text_offset) && on_char_boundary(output, token.text_offset + token.text_len))) {
      fuzz::fail("output text splits a character", std::to_string(i));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Buffer buffer;
  // An even first byte selects Rust text, an odd one raw records.
  if (data[0] % 2 == 0) {
    if (!from_rust_text(rest, buffer)) return 0;
  } else {
    from_records(rest, buffer);
  }
  tether_input input{TETHER_ABI_VERSION, buffer.tokens.data(), buffer.tokens.size(), buffer.text.data(),
                     buffer.text.size()};
  tether_output output;
  // Must fill `output` on failure as well, because the check reads its status and the free call
  // follows either way.
  tether_expand(&input, &output);
  // Runs before the free call, since it reads the tokens and text that the output points to.
  check_output(output, buffer);
  tether_output_free(&output);
  return 0;
}
