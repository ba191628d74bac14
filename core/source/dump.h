// The canonical token dump: one token tree per line, a group's contents
// indented two more spaces per depth, each token with the start of its span
// (`call` for the call-site span). Used by the expander and by golden tests.
#pragma once

#include <string>

#include "source/lexer.h"
#include "tokens/token.h"

namespace tether {

// Positions come from `spans`; a span it does not know prints as `#N`.
std::string dump_tokens(TokenSlice trees, const SourceMap& spans);

// A string literal's source form for `value`, escaped as Rust's
// `str::escape_debug` escapes it (used for doc comments and new literals).
std::string string_literal(std::string_view value);

}  // namespace tether
