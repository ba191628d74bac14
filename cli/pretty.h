// Token streams as readable Rust text: words and operators spaced the way
// Rust is usually written, the contents of block braces on indented lines.
#pragma once

#include <string>

#include "tokens/token.h"

namespace tether::cli {

std::string pretty_rust(TokenSlice trees);

}  // namespace tether::cli
