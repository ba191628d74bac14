/*
 * A position is found by decoding the whole text from its start and counting characters, and
 * printing scans the text again to find the line. Columns count characters from 0 and are printed
 * from 1. Reading does not check the encoding, so find_invalid_utf8 has to be called on the text
 * separately, and a diagnostic copies the bytes of its line as they are.
 */
#include "source.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "util/utf8.h"

namespace tether::cli {

namespace {

// The text of line `line` (from 1), without its line end.
std::string_view line_text(std::string_view text, uint32_t line) {
  size_t start = 0;
  for (uint32_t n = 1; n < line; ++n) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view result = text.substr(start, end - start);
  if (result.ends_with('\r')) result.remove_suffix(1);
  return result;
}

// The line as rustc shows it (tabs as four spaces), and how many columns
// the first `chars` characters of it take.
std::string displayed(std::string_view line, uint32_t chars, size_t& width) {
  std::string out;
  width = 0;
  uint32_t index = 0;
  for (size_t pos = 0, length = 0; pos < line.size(); pos += length, ++index) {
    const char32_t c = utf8::decode(line, pos, length);
    const size_t columns = c == '\t' ? 4 : 1;
    if (c == '\t') {
      out.append(4, ' ');
    } else {
      out.append(line.substr(pos, length));
    }
    if (index < chars) width += columns;
  }
  // Each column past the line's end counts as one, so a caret can stand just after the last
  // character.
  if (chars > index) width += chars - index;
  return out;
}

}  // namespace

bool read_source(const std::string& path, SourceFile& out, std::string& error) {
  out.name = path == "-" ? "<stdin>" : path;
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    out.text = text.str();
    // Empty input sets only the failbit of `text`, which is not tested, so it reads as an empty
    // file.
    if (std::cin.bad()) {
      error = "cannot read standard input";
      return false;
    }
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read `" + path + "`: " + std::strerror(errno);
    return false;
  }
  out.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read `" + path + "`";
    return false;
  }
  return true;
}

bool find_invalid_utf8(std::string_view text, SourcePos& at) {
  SourcePos pos;
  for (size_t offset = 0, length = 0; offset < text.size(); offset += length) {
    const char32_t c = utf8::decode(text, offset, length);
    if (c == utf8::kInvalid) {
      // `at` is written only on this path; valid text leaves it as it was.
      at = pos;
      return true;
    }
    if (c == '\n') {
      ++pos.line;
      pos.column = 0;
    } else {
      ++pos.column;
    }
  }
  return false;
}

Location location_of(const SourceRange* range) {
  Location at;
  if (range != nullptr) {
    at.known = true;
    at.range = *range;
  }
  return at;
}

Location end_of(std::string_view text) {
  SourcePos pos;
  for (size_t offset = 0, length = 0; offset < text.size(); offset += length) {
    if (utf8::decode(text, offset, length) == '\n') {
      ++pos.line;
      pos.column = 0;
    } else {
      ++pos.column;
    }
  }
  // Start and end are equal, which print_diagnostic shows as one caret.
  return Location{true, SourceRange{pos, pos}};
}

void print_diagnostic(std::FILE* out, const SourceFile& file, std::string_view message, const Location& at) {
  std::fprintf(out, "error: %.*s\n", static_cast<int>(message.size()), message.data());
  if (!at.known) {
    std::fprintf(out, " --> %s\n\n", file.name.c_str());
    return;
  }
  const SourcePos start = at.range.start;
  const std::string number = std::to_string(start.line);
  const std::string gutter(number.size(), ' ');
  std::fprintf(out, "%s--> %s:%u:%u\n", gutter.c_str(), file.name.c_str(), start.line, start.column + 1);
  const std::string_view line = line_text(file.text, start.line);
  size_t before = 0;
  size_t through = 0;
  const std::string shown = displayed(line, start.column, before);
  // A range that is empty or runs over several lines is marked by one character at its start.
  const bool one_line = at.range.end.line == start.line && at.range.end.column > start.column;
  // For the line "\tab" and columns 1 to 3, `before` is 4 and `through` is 6, so two carets stand
  // under `ab`.
  displayed(line, one_line ? at.range.end.column : start.column + 1, through);
  const size_t carets = through > before ? through - before : 1;
  std::fprintf(out, "%s |\n%s | %s\n%s | %s%s\n\n", gutter.c_str(), number.c_str(), shown.c_str(), gutter.c_str(),
               std::string(before, ' ').c_str(), std::string(carets, '^').c_str());
}

}  // namespace tether::cli
