// Formatting the expander's Rust output with rustfmt, when it is installed.
#pragma once

#include <string>

namespace tether::cli {

// Pipes `text` through the rustfmt found on PATH. Returns false, with `note`
// saying why, when there is none or it fails; `formatted` is then unset.
bool format_with_rustfmt(const std::string& text, std::string& formatted, std::string& note);

}  // namespace tether::cli
