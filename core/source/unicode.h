// The few Unicode facts the token layer needs: UTF-8 decoding, identifier
// character classes, which characters escape_debug writes as \u{..}, and NFC
// normalisation of identifiers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tether::unicode {

constexpr char32_t kInvalid = 0xFFFF'FFFFu;

// Decodes the character at `pos`; sets `length` to its byte count.
// Returns kInvalid (length 1) for malformed UTF-8.
char32_t decode(std::string_view text, size_t pos, size_t& length);
void append_utf8(std::string& out, char32_t c);

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
// True when `char::escape_debug` writes `c` as \u{..}.
bool escapes_as_unicode(char32_t c);
// Pictographic characters, for a better message when they appear in code.
bool is_emoji(char32_t c);

// Writes the NFC form of `text` into `out` and returns true, or returns
// false when `text` is already in NFC.
bool to_nfc(std::string_view text, std::string& out);

}  // namespace tether::unicode
