// The expander's input: a file or standard input read whole, checked to be
// UTF-8, and rustc-style diagnostics pointing into it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "source/lexer.h"

namespace tether::cli {

struct SourceFile {
  std::string name;  // as given on the command line; `<stdin>` for `-`
  std::string text;
};

// Reads `path` (`-` for standard input); on failure sets `error`.
bool read_source(const std::string& path, SourceFile& out, std::string& error);

// Where the first malformed UTF-8 sequence starts; false if there is none.
bool find_invalid_utf8(std::string_view text, SourcePos& at);

// Where a diagnostic points: a position in the file, or none.
struct Location {
  bool known = false;
  SourceRange range;
};

Location location_of(const SourceRange* range);
// Just after the last character of the file.
Location end_of(std::string_view text);

// `error: MESSAGE`, `--> FILE:LINE:COLUMN` and the source line with carets
// under the located characters.
void print_diagnostic(std::FILE* out, const SourceFile& file, std::string_view message, const Location& at);

}  // namespace tether::cli
