// UTF-8 as token texts hold it: one decoder, for the C ABI that checks the
// compiler's texts and for the source-text layer that reads files.
#pragma once

#include <cstddef>
#include "util/string_view.h"

namespace tether::utf8 {

constexpr char32_t kInvalid = 0xFFFF'FFFFu;

constexpr bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The character at `pos`, with its byte count in `length`; kInvalid (length
// 1) for a malformed, truncated, overlong or surrogate sequence and for one
// beyond U+10FFFF.
constexpr char32_t decode(tether::StringView text, size_t pos, size_t& length) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  length = 1;
  if (lead < 0x80) return lead;
  const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (size == 0 || lead > 0xF4 || pos + size > text.size()) return kInvalid;
  char32_t c = lead & (0x7F >> size);
  for (size_t i = 1; i < size; ++i) {
    if (!is_continuation(text[pos + i])) return kInvalid;
    c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  }
  constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[size] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kInvalid;
  length = size;
  return c;
}

constexpr bool is_valid(tether::StringView text) {
  for (size_t pos = 0, length = 0; pos < text.size(); pos += length) {
    if (decode(text, pos, length) == kInvalid) return false;
  }
  return true;
}

}  // namespace tether::utf8
