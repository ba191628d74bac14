// The few Unicode facts the source-text layer needs beyond UTF-8 decoding
// (util/utf8.h): UTF-8 encoding, identifier character classes, which
// characters escape_debug writes as \u{..} and how, and NFC normalisation of
// identifiers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace tether::unicode {

void append_utf8(std::string& out, char32_t c);
// `\u{..}` with the character's code in lower-case hex digits and no
// leading zeros, as rustc writes a character that it escapes.
void append_unicode_escape(std::string& out, char32_t c);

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
