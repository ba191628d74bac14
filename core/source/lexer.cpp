/*
 * Turns Rust source text into the flat token stream that a derive reads, with a source range
 * recorded for each span. `lex` runs a `Lexer` once: it checks the encoding of the whole text,
 * skips a byte order mark and a shebang, then lets `token` dispatch on the next characters until
 * the end. The scanning methods share one cursor, append to the output and return false on the
 * first error, which `fail` has stored. Open delimiters wait on a stack, and closing one fills in
 * the spans reserved when it was opened. Doc comments come out as attributes; other comments and
 * whitespace leave no token.
 */
#include "source/lexer.h"

#include <cstring>

#include "source/dump.h"
#include "source/unicode.h"

namespace tether {

// Handles count from 1: the first range gets handle 1 and sits at index 0, so `find` can treat 0
// as a span without a range.
Span SourceMap::add(SourceRange range) {
  ranges.push_back(range);
  return Span::input(static_cast<uint32_t>(ranges.size()));
}

// The result points into `ranges`, so use it before the next `add`.
const SourceRange* SourceMap::find(Span span) const {
  uint32_t handle = span.handle();
  if (handle == 0 || handle > ranges.size()) return nullptr;
  return &ranges[handle - 1];
}

namespace {

constexpr char32_t kEnd = 0x110000;  // past the last character

// The range from tab to CR also takes in line feed, vertical tab and form feed. A no-break space
// (U+00A0) is not whitespace here.
bool is_whitespace(char32_t c) {
  return (c >= '\t' && c <= '\r') || c == ' ' || c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029;
}

bool is_id_start(char32_t c) { return c == '_' || unicode::is_xid_start(c); }
// `kEnd` must be refused: `bump` does nothing at the end, so a predicate that accepts it would
// keep `eat_while` looping forever.
bool is_id_continue(char32_t c) { return c != kEnd && unicode::is_xid_continue(c); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// NUL is ruled out first because `strchr` would match it against the string's terminator. Quotes
// and brackets are left out on purpose of the callers: `token` handles them earlier, and `punct`
// relies on `'` not counting.
bool is_punct(char32_t c) {
  return c < 0x80 && c != 0 && std::strchr("!#$%&*+,-./:;<=>?@^|~", static_cast<char>(c)) != nullptr;
}

// How rustc quotes a character in a message: printable ASCII as is.
std::string quoted_char(char32_t c) {
  std::string out;
  if (c >= 0x20 && c <= 0x7E) {
    out.push_back(static_cast<char>(c));
    return out;
  }
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  if (c == '\t') return "\\t";
  unicode::append_unicode_escape(out, c);
  return out;
}

// `_` and these path keywords have no raw form, so `r#self` and `'r#self` are errors, while
// `r#type` is fine.
bool can_be_raw(std::string_view name) {
  return name != "_" && name != "self" && name != "super" && name != "crate" && name != "Self";
}

// The family of a quoted literal, which decides which characters and escapes
// it may hold.
enum class Quoted { Char, Byte, Str, ByteStr, CStr };

// What one family of literals permits, looked up once per literal so that the scanning and
// checking code is shared.
struct QuotedRules {
  bool single;  // one character between single quotes
  bool bytes;   // ASCII only, \x up to 0xFF, no \u
  bool c_str;   // \x up to 0xFF, no NUL
  // Used only as a fragment of error messages.
  const char* name;
};

QuotedRules rules_of(Quoted kind) {
  switch (kind) {
    case Quoted::Char: return {true, false, false, "character"};
    case Quoted::Byte: return {true, true, false, "byte"};
    case Quoted::Str: return {false, false, false, "string"};
    case Quoted::ByteStr: return {false, true, false, "byte string"};
    case Quoted::CStr: return {false, false, true, "C string"};
  }
  return {false, false, false, "string"};
}

// `offset` counts bytes and `pos` counts lines and characters. The two must move together, so a
// rewind assigns a whole `Cursor`, not just the offset.
struct Cursor {
  size_t offset = 0;
  SourcePos pos;
};

// Holds references to the caller's output, arena and span map, and is meant for a single `run`.
// Tokens pushed before an error stay in the output.
class Lexer {
 public:
  Lexer(std::string_view source, Arena& arena, TokenStream& out, SourceMap& spans, LexError& error)
      : src_(source), arena_(arena), out_(out), spans_(spans), error_(error) {}

  bool run() {
    // Checked up front over the whole text, so an encoding error anywhere is reported before any
    // other error.
    if (!check_utf8()) return false;
    skip_bom_and_shebang();
    while (!at_end()) {
      if (!token()) return false;
    }
    // Names the innermost group: for `([` the message points at the `[`.
    if (!open_.empty()) return fail(std::string("unclosed delimiter: `") + open_.back().open + "`", open_.back().pos);
    return true;
  }

 private:
  struct OpenGroup {
    // Index of the group's header in `out_.trees`; an index stays good while the stream grows, a
    // pointer might not.
    uint32_t header;
    char open;
    char close;
    SourcePos pos;
  };

  std::string_view src_;
  Arena& arena_;
  TokenStream& out_;
  SourceMap& spans_;
  LexError& error_;
  Cursor cur_;
  std::vector<OpenGroup> open_;
  // Reused by `text_lf`; its contents are saved to the arena before they are handed out.
  std::string scratch_;

  // ---- reading characters ----

  bool check_utf8() {
    // A cursor of its own leaves `cur_` at the start of the source for the real pass.
    Cursor probe;
    for (size_t length = 0; probe.offset < src_.size(); probe.offset += length) {
      char32_t c = utf8::decode(src_, probe.offset, length);
      if (c == utf8::kInvalid) return fail("invalid UTF-8 in source", probe.pos);
      if (c == '\n') {
        ++probe.pos.line;
        probe.pos.column = 0;
      } else {
        ++probe.pos.column;
      }
    }
    return true;
  }

  bool at_end() const { return cur_.offset >= src_.size(); }

  char32_t char_at(size_t offset, size_t& length) const {
    if (offset >= src_.size()) {
      length = 0;
      return kEnd;
    }
    return utf8::decode(src_, offset, length);
  }

  // The character `ahead` characters after the cursor.
  char32_t peek(int ahead = 0) const {
    size_t offset = cur_.offset, length = 0;
    char32_t c = char_at(offset, length);
    // Counts characters, not bytes, by decoding from the cursor again. Looking past the end gives
    // `kEnd` for any distance.
    for (; ahead > 0 && c != kEnd; --ahead) {
      offset += length;
      c = char_at(offset, length);
    }
    return c;
  }

  // The one place where a step keeps offset, line and column in agreement. At the end it does
  // nothing, so `bump(count)` may overshoot. For `a`, CR, LF, the CR leaves the column at 1 and
  // the LF starts the next line at column 0.
  void bump() {
    size_t length = 0;
    char32_t c = char_at(cur_.offset, length);
    if (c == kEnd) return;
    cur_.offset += length;
    if (c == '\n') {
      ++cur_.pos.line;
      cur_.pos.column = 0;
    } else if (!(c == '\r' && cur_.offset < src_.size() && src_[cur_.offset] == '\n')) {
      ++cur_.pos.column;  // the CR of a CRLF does not count: the pair is one line end
    }
  }

  void bump(int count) {
    for (int i = 0; i < count; ++i) bump();
  }

  // `pred` must be false for `kEnd`, or the loop does not end.
  template <class Pred>
  void eat_while(Pred pred) {
    while (pred(peek())) bump();
  }

  // Returns false so that callers can write `return fail(..)`.
  bool fail(std::string message, SourcePos pos) {
    error_.message = std::move(message);
    error_.pos = pos;
    return false;
  }

  // ---- emitting tokens ----

  Span span_from(SourcePos start) { return spans_.add({start, cur_.pos}); }

  std::string_view text(size_t begin, size_t end) const { return src_.substr(begin, end - begin); }

  // Source text with each CRLF read as LF, as rustc reads the file.
  std::string_view text_lf(size_t begin, size_t end) {
    // Text without a CR is returned as a view of the source; otherwise a cleaned copy goes to the
    // arena. A CR not followed by LF is kept.
    std::string_view raw = text(begin, end);
    if (raw.find('\r') == std::string_view::npos) return raw;
    scratch_.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
      scratch_.push_back(raw[i]);
    }
    return arena_.save(scratch_);
  }

  // Names are compared in normalized form, so `e` followed by a combining acute (U+0301) becomes
  // the single character U+00E9. ASCII is already normalized and skips the work. When `to_nfc`
  // returns false, the source text is used as it is.
  std::string_view identifier_text(size_t begin, size_t end) {
    std::string_view raw = text(begin, end);
    bool ascii = true;
    for (char ch : raw) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    std::string normalized;
    if (ascii || !unicode::to_nfc(raw, normalized)) return raw;
    return arena_.save(normalized);
  }

  void push_punct(char ch, Spacing spacing, SourcePos start) {
    out_.push(TokenTree::punctuation(ch, spacing, span_from(start)));
  }

  void push_ident(std::string_view name, bool raw, SourcePos start) {
    out_.push(TokenTree::ident(name, span_from(start), raw));
  }

  // Call it after the suffix has been eaten: the text runs from `begin` to the cursor and includes
  // prefix, quotes and suffix.
  void push_literal(size_t begin, SourcePos start) {
    out_.push(TokenTree::literal(text_lf(begin, cur_.offset), span_from(start)));
  }

  // ---- the token dispatcher ----

  bool token() {
    // Consumes one token, comment or whitespace character and returns false on an error. The order
    // matters: literal prefixes are tried before identifiers, and a case that does not match
    // breaks out to the general tests below the switch.
    char32_t c = peek();
    SourcePos start = cur_.pos;
    size_t begin = cur_.offset;
    if (is_whitespace(c)) {
      bump();
      return true;
    }
    switch (c) {
      case '/':
        if (peek(1) == '/') return line_comment();
        if (peek(1) == '*') return block_comment();
        break;
      case '(': return open_group(Delimiter::Parenthesis, '(', ')');
      case '[': return open_group(Delimiter::Bracket, '[', ']');
      case '{': return open_group(Delimiter::Brace, '{', '}');
      case ')':
      case ']':
      case '}': return close_group(static_cast<char>(c));
      case '"': return quoted(Quoted::Str, 0);
      case '\'': return lifetime_or_char();
      case 'r':
        // Tested before the raw string, since both start with `r#`: in `r#type` a name follows the
        // hash, in `r#"..."#` a quote or another hash does.
        if (peek(1) == '#' && is_id_start(peek(2))) return raw_identifier();
        if (peek(1) == '#' || peek(1) == '"') return raw_string(1, Quoted::Str);
        break;
      case 'b':
      case 'c':
        if (c == 'b' && peek(1) == '\'') return quoted(Quoted::Byte, 1);
        if (peek(1) == '"') return quoted(c == 'b' ? Quoted::ByteStr : Quoted::CStr, 1);
        if (peek(1) == 'r' && (peek(2) == '"' || peek(2) == '#'))
          return raw_string(2, c == 'b' ? Quoted::ByteStr : Quoted::CStr);
        break;
      default: break;
    }
    if (is_digit(c)) return number();
    if (is_id_start(c)) return identifier();
    if (is_punct(c)) return punct();
    if (c == utf8::kInvalid) return fail("invalid UTF-8 in source", start);
    // Reported as a bad identifier instead of an unknown token, with the characters that follow it
    // in the message.
    if (unicode::is_emoji(c)) return invalid_identifier(begin, start);
    return fail("unknown start of token: " + quoted_char(c), start);
  }

  void skip_bom_and_shebang() {
    // Moves the offset alone, so the mark takes up no column.
    if (src_.substr(0, 3) == "\xEF\xBB\xBF") cur_.offset = 3;
    // A shebang is dropped up to its newline, which `token` then skips as whitespace.
    if (src_.substr(cur_.offset, 2) != "#!" || shebang_is_attribute()) return;
    while (!at_end() && peek() != '\n') bump();
  }

  // `#![...]` on the first line is an inner attribute, not a shebang.
  bool shebang_is_attribute() const {
    size_t i = cur_.offset + 2;
    while (i < src_.size()) {
      char ch = src_[i];
      if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
        ++i;
      } else if (src_.substr(i, 2) == "//") {
        i = src_.find('\n', i);
        if (i == std::string_view::npos) return false;
      } else if (src_.substr(i, 2) == "/*") {
        size_t close = src_.find("*/", i + 2);
        if (close == std::string_view::npos) return false;
        i = close + 2;
      } else {
        return ch == '[';
      }
    }
    return false;
  }

  // ---- comments ----

  enum class DocStyle { None, Outer, Inner };

  bool line_comment() {
    SourcePos start = cur_.pos;
    bump(2);
    DocStyle style = DocStyle::None;
    if (peek() == '!') {
      style = DocStyle::Inner;
    } else if (peek() == '/' && peek(1) != '/') {
      style = DocStyle::Outer;
    }
    if (style != DocStyle::None) bump();
    size_t body = cur_.offset;
    while (!at_end() && peek() != '\n') {
      // A lone CR is an error only in a doc comment, whose text ends up in a literal.
      if (peek() == '\r' && peek(1) != '\n' && style != DocStyle::None)
        return fail("bare CR not allowed in doc-comment", cur_.pos);
      bump();
    }
    if (style == DocStyle::None) return true;
    size_t end = cur_.offset;
    // The loop stops at the LF, so the CR of a CRLF is still at the end of the body and is cut off
    // here.
    if (end > body && src_[end - 1] == '\r') --end;
    doc_attribute(style, text(body, end), start);
    return true;
  }

  bool block_comment() {
    SourcePos start = cur_.pos;
    bump(2);
    DocStyle style = DocStyle::None;
    if (peek() == '*' && peek(1) != '*' && peek(1) != '/') {
      style = DocStyle::Outer;
    } else if (peek() == '!') {
      style = DocStyle::Inner;
    }
    // Only the body start skips the marker character. The cursor stays on it and the loop steps
    // over it like any other text.
    size_t body = cur_.offset + (style == DocStyle::None ? 0 : 1);
    for (int depth = 1; depth > 0;) {
      if (at_end())
        return fail(style == DocStyle::None ? "unterminated block comment" : "unterminated block doc-comment", start);
      if (peek() == '/' && peek(1) == '*') {
        bump(2);
        ++depth;
      } else if (peek() == '*' && peek(1) == '/') {
        bump(2);
        --depth;
      } else {
        if (peek() == '\r' && peek(1) != '\n' && style != DocStyle::None) {
          return fail("bare CR not allowed in block doc-comment", cur_.pos);
        }
        bump();
      }
    }
    if (style != DocStyle::None) doc_attribute(style, text_lf(body, cur_.offset - 2), start);
    return true;
  }

  // A doc comment reaches a derive as `#[doc = "..."]` (`#![...]` for an
  // inner one), every token carrying the comment's span.
  void doc_attribute(DocStyle style, std::string_view body, SourcePos start) {
    // The body is escaped into a string literal, so quotes and backslashes in a comment survive as
    // text.
    std::string_view literal = arena_.save(string_literal(body));
    SourceRange range{start, cur_.pos};
    out_.push(TokenTree::punctuation('#', Spacing::Alone, spans_.add(range)));
    if (style == DocStyle::Inner) out_.push(TokenTree::punctuation('!', Spacing::Alone, spans_.add(range)));
    // Each token gets a handle of its own, although the ranges are equal. `whole` and `open` are
    // added in separate statements because C++ leaves the evaluation order of arguments open, and
    // the order of the calls decides the handles.
    Span whole = spans_.add(range);
    Span open = spans_.add(range);
    uint32_t header = out_.open_group(Delimiter::Bracket, whole, open, spans_.add(range));
    out_.push(TokenTree::ident("doc", spans_.add(range)));
    out_.push(TokenTree::punctuation('=', Spacing::Alone, spans_.add(range)));
    out_.push(TokenTree::literal(literal, spans_.add(range)));
    out_.close_group(header);
  }

  // ---- groups and punctuation ----

  bool open_group(Delimiter delimiter, char open, char close) {
    // The header token needs its spans now, before the end of the group is known. `whole` is added
    // with a provisional end and the closing span with an empty range; `close_group` overwrites
    // both.
    SourcePos start = cur_.pos;
    Span whole = spans_.add({start, start});
    bump();
    Span open_span = span_from(start);
    Span close_span = spans_.add({});
    open_.push_back({out_.open_group(delimiter, whole, open_span, close_span), open, close, start});
    return true;
  }

  bool close_group(char close) {
    // Both checks come before anything is changed, so for `(]` the error points at the `]`.
    SourcePos start = cur_.pos;
    if (open_.empty()) return fail(std::string("unexpected closing delimiter: `") + close + "`", start);
    if (open_.back().close != close) return fail(std::string("mismatched closing delimiter: `") + close + "`", start);
    bump();
    const TokenTree& header = out_.trees[open_.back().header];
    // Completes the ranges reserved by `open_group`, using the same handle minus one as `find`.
    // For `(a)` at column 0 the whole range becomes 0 to 3 and the closing one 2 to 3.
    spans_.ranges[header.span.handle() - 1].end = cur_.pos;
    spans_.ranges[header.close.handle() - 1] = {start, cur_.pos};
    out_.close_group(open_.back().header);
    open_.pop_back();
    return true;
  }

  // Joint when the next character starts another punctuation token; a
  // lifetime, a literal or a comment that follows leaves it alone.
  bool punct() {
    // In `->` the `-` is joint and the `>` that ends it is alone. In `&'a` the `&` is alone, since
    // `'` is not in `is_punct`, and so is the `=` in `=// note`.
    SourcePos start = cur_.pos;
    char ch = static_cast<char>(peek());
    bump();
    char32_t next = peek();
    bool joint = is_punct(next) && !(next == '/' && (peek(1) == '/' || peek(1) == '*'));
    push_punct(ch, joint ? Spacing::Joint : Spacing::Alone, start);
    return true;
  }

  // ---- identifiers and lifetimes ----

  bool identifier() {
    SourcePos start = cur_.pos;
    size_t begin = cur_.offset;
    bump();
    eat_while(is_id_continue);
    char32_t next = peek();
    if (next >= 0x80 && next != kEnd && unicode::is_emoji(next)) return invalid_identifier(begin, start);
    // A name directly followed by a quote or hash is a reserved literal prefix. The known prefixes
    // were taken by `token` before, so `foo"x"` fails here, while `foo "x"` gives two tokens.
    if (next == '#' || next == '"' || next == '\'') {
      return fail("prefix `" + std::string(text(begin, cur_.offset)) + "` is unknown", start);
    }
    push_ident(identifier_text(begin, cur_.offset), false, start);
    return true;
  }

  bool invalid_identifier(size_t begin, SourcePos start) {
    // Also takes the zero-width joiner and the variation selectors, so that the message shows an
    // emoji sequence in full.
    eat_while([](char32_t c) {
      return is_id_continue(c) || (c != kEnd && c >= 0x80 && unicode::is_emoji(c)) || c == 0x200D ||
             (c >= 0xFE00 && c <= 0xFE0F);
    });
    return fail("identifiers cannot contain emoji: `" + std::string(text(begin, cur_.offset)) + "`", start);
  }

  bool raw_identifier() {
    // `token` has already seen `r#` and a valid first character. The name is stored without `r#`,
    // which the raw flag records, but the span covers it.
    SourcePos start = cur_.pos;
    bump(2);
    size_t begin = cur_.offset;
    bump();
    eat_while(is_id_continue);
    std::string_view name = identifier_text(begin, cur_.offset);
    if (!can_be_raw(name)) return fail("`" + std::string(name) + "` cannot be a raw identifier", start);
    push_ident(name, true, start);
    return true;
  }

  bool lifetime_or_char() {
    SourcePos start = cur_.pos;
    size_t begin = cur_.offset;
    char32_t first = peek(1);
    // In `'a'` the character two ahead is a quote, so it is a character literal; in `'static` it
    // is `t`, so it may be a lifetime. A digit is let through so that `'1a` gets the message about
    // lifetimes below.
    bool can_be_lifetime = peek(2) != '\'' && (is_id_start(first) || is_digit(first));
    if (!can_be_lifetime) return quoted(Quoted::Char, 0);
    bump();
    bool raw = first == 'r' && peek(1) == '#' && is_id_start(peek(2));
    if (raw) bump(2);
    size_t name_begin = cur_.offset;
    bump();
    eat_while(is_id_continue);
    // Starts over from the opening quote, and `check_quoted` then finds two characters and reports
    // the error.
    if (!raw && peek() == '\'') {
      // 'ab' : a character literal holding too much.
      cur_ = Cursor{begin, start};
      return quoted(Quoted::Char, 0);
    }
    std::string_view name = identifier_text(name_begin, cur_.offset);
    if (!raw && is_digit(first)) return fail("lifetimes cannot start with a number", start);
    if (!raw && peek() == '#') return fail("prefix `" + std::string(text(begin, cur_.offset)) + "` is unknown", start);
    if (raw && !can_be_raw(name)) return fail("`" + std::string(name) + "` cannot be a raw lifetime", start);
    // A lifetime is two tokens, a joint `'` and an identifier, as in Rust's `proc_macro`. Both
    // cover the same range.
    SourceRange range{start, cur_.pos};
    out_.push(TokenTree::punctuation('\'', Spacing::Joint, spans_.add(range)));
    out_.push(TokenTree::ident(name, spans_.add(range), raw));
    return true;
  }

  // ---- numbers ----

  bool eat_digits(bool hex) {
    // Underscores are consumed but are not digits, so `0x_` has none and is rejected by `number`.
    bool any = false;
    for (char32_t c = peek(); c == '_' || (hex ? is_hex(c) : is_digit(c)); c = peek()) {
      any = any || c != '_';
      bump();
    }
    return any;
  }

  bool eat_exponent() {
    bump();
    if (peek() == '-' || peek() == '+') bump();
    return eat_digits(false);
  }

  bool eat_suffix() {
    if (!is_id_start(peek())) return true;
    SourcePos start = cur_.pos;
    bump();
    // After one step the byte before the cursor is `_` only if the suffix began with one, as in
    // `"a"_`. A longer suffix such as `_x` passes.
    if (!is_id_continue(peek()) && src_[cur_.offset - 1] == '_')
      return fail("underscore literal suffix is not allowed", start);
    eat_while(is_id_continue);
    return true;
  }

  // Reads the prefix, digits, fraction, exponent and suffix in that order. Errors about the number
  // as a whole wait until its digits and exponent have been consumed.
  bool number() {
    SourcePos start = cur_.pos;
    size_t begin = cur_.offset;
    int base = 10;
    bool has_digits = true;
    char32_t first = peek();
    bump();
    if (first == '0' && (peek() == 'b' || peek() == 'o' || peek() == 'x')) {
      base = peek() == 'b' ? 2 : peek() == 'o' ? 8 : 16;
      bump();
      // Binary and octal numbers take decimal digits too, so `0b12` stays one number and its `2`
      // can be reported below.
      has_digits = eat_digits(base == 16);
    } else {
      eat_digits(false);
    }
    // Marks where the integer digits stop, for the digit check further down.
    Cursor digits_end = cur_;
    bool is_float = false, empty_exponent = false;
    if (has_digits) {
      char32_t next = peek(1);
      // The dot is left alone in the range `1..2` and in the method call `1.max(2)`; in `1.` and
      // `1.5` it makes a float.
      if (peek() == '.' && next != '.' && !is_id_start(next)) {
        is_float = true;
        bump();
        if (is_digit(peek())) {
          eat_digits(false);
          if (peek() == 'e' || peek() == 'E') empty_exponent = !eat_exponent();
        }
      } else if (peek() == 'e' || peek() == 'E') {
        is_float = true;
        empty_exponent = !eat_exponent();
      }
    }
    if (!has_digits) return fail("no valid digits found for number", start);
    if (empty_exponent) return fail("expected at least one digit in exponent", start);
    if (is_float && base != 10) {
      return fail(std::string(base == 2   ? "binary"
                              : base == 8 ? "octal"
                                          : "hexadecimal") +
                      " float literal is not supported",
                  start);
    }
    // Goes back over the digits after the two-character prefix. In `0b102` the `2` is not below
    // the base, so the error is placed on that character. The cursor then returns to the end of
    // the number.
    if (base == 2 || base == 8) {
      Cursor end = cur_;
      cur_ = Cursor{begin, start};
      bump(2);
      for (; cur_.offset < digits_end.offset; bump()) {
        char32_t c = peek();
        if (c != '_' && static_cast<int>(c - '0') >= base) {
          return fail("invalid digit for a base " + std::to_string(base) + " literal", cur_.pos);
        }
      }
      cur_ = end;
    }
    if (!eat_suffix()) return false;
    push_literal(begin, start);
    return true;
  }

  // ---- quoted literals ----

  // A literal in single or double quotes after a prefix of `prefix` characters.
  bool quoted(Quoted kind, int prefix) {
    // Works in two passes: the first only finds the closing quote, the second checks the contents.
    // An unterminated literal is therefore reported as such, whatever else is wrong in it.
    QuotedRules rules = rules_of(kind);
    SourcePos start = cur_.pos;
    size_t begin = cur_.offset;
    bump(prefix);
    // For `b"abc` the error for a missing end points at the quote, not at the `b`.
    SourcePos quote = cur_.pos;
    bump();
    Cursor content = cur_;
    bool terminated = rules.single ? scan_single_quoted() : scan_double_quoted();
    if (!terminated) {
      return fail(kind == Quoted::Char   ? "unterminated character literal"
                  : kind == Quoted::Byte ? "unterminated byte constant"
                  : kind == Quoted::CStr ? "unterminated C string"
                                         : std::string("unterminated double quote ") + rules.name,
                  quote);
    }
    Cursor end = cur_;
    // The closing quote is one byte, so `end.offset - 1` is where the contents stop. The check
    // moves the cursor, which is why it is set to `end` again afterwards.
    if (!check_quoted(kind, content, end.offset - 1, start)) return false;
    cur_ = end;
    if (!eat_suffix()) return false;
    push_literal(begin, start);
    return true;
  }

  // The cursor is after the opening quote; on success it is after the closing one.
  bool scan_single_quoted() {
    // One character and a quote: settled first so that `'/'` is not stopped by the slash rule
    // below, and so that `'''` reaches the check that asks for an escape.
    if (peek(1) == '\'' && peek() != '\\') {
      bump(2);
      return true;
    }
    for (;;) {
      char32_t c = peek();
      if (c == '\'') {
        bump();
        return true;
      }
      // A slash, the end of the source or a line end without a quote after it means that the
      // closing quote is missing.
      if (c == '/' || c == kEnd || (c == '\n' && peek(1) != '\'')) return false;
      // Steps over the escaped character as well, so the second quote in `'\''` does not end the
      // literal.
      if (c == '\\') bump();
      bump();
    }
  }

  bool scan_double_quoted() {
    for (;;) {
      char32_t c = peek();
      if (c == kEnd) return false;
      bump();
      if (c == '"') return true;
      // Only these two escapes can hide the end of the string: `"\\"` ends at its last quote and
      // `"\""` does not end at the middle one. Others are left to `check_escape`.
      if (c == '\\' && (peek() == '\\' || peek() == '"')) bump();
    }
  }

  // Checks the characters and escapes between the quotes: [content, end).
  bool check_quoted(Quoted kind, Cursor content, size_t end, SourcePos start) {
    QuotedRules rules = rules_of(kind);
    cur_ = content;
    int units = 0;
    while (cur_.offset < end) {
      SourcePos at = cur_.pos;
      char32_t c = peek();
      ++units;
      if (c == '\\') {
        if (!check_escape(rules, end)) return false;
        continue;
      }
      if (rules.single && (c == '\'' || c == '\n' || c == '\r' || c == '\t')) {
        return fail(std::string(kind == Quoted::Char ? "character" : "byte") + " constant must be escaped: `" +
                        (c == '\''   ? "'"
                         : c == '\n' ? "\\n"
                         : c == '\r' ? "\\r"
                                     : "\\t") +
                        "`",
                    at);
      }
      // A CRLF is allowed in strings, because `text_lf` turns it into LF.
      if (c == '\r' && peek(1) != '\n')
        return fail(std::string("bare CR not allowed in ") + rules.name + ", use `\\r` instead", at);
      if (rules.bytes && c >= 0x80) return fail(std::string("non-ASCII character in ") + rules.name + " literal", at);
      if (rules.c_str && c == 0) return fail("null characters in C string literals are not supported", at);
      bump();
    }
    if (rules.single && units == 0) return fail("empty character literal", cur_.pos);
    if (rules.single && units > 1) return fail("character literal may only contain one codepoint", start);
    return true;
  }

  // The cursor is on a backslash inside a quoted literal ending at `end`.
  bool check_escape(const QuotedRules& rules, size_t end) {
    SourcePos at = cur_.pos;
    bump();
    char32_t c = peek();
    switch (c) {
      case 'n':
      case 'r':
      case 't':
      case '\\':
      case '\'':
      case '"': bump(); return true;
      case '0':
        if (rules.c_str) return fail("null characters in C string literals are not supported", at);
        bump();
        return true;
      case 'x': return check_hex_escape(rules, end, at);
      case 'u': return check_unicode_escape(rules, end, at);
      case '\n':
      case '\r':
        // A backslash at a line end continues a string and swallows the whitespace that follows.
        // Single-quoted literals have no such escape, and a lone CR does not count as a line end.
        if (rules.single || (c == '\r' && peek(1) != '\n')) break;
        eat_while([](char32_t w) { return w == ' ' || w == '\t' || w == '\n' || w == '\r'; });
        return true;
      default: break;
    }
    return fail("unknown character escape: `" + quoted_char(c) + "`", cur_.pos);
  }

  bool check_hex_escape(const QuotedRules& rules, size_t end, SourcePos at) {
    bump();
    uint32_t value = 0;
    for (int i = 0; i < 2; ++i) {
      char32_t d = peek();
      // The end is tested before the digit: in `"\x4"` the next character is the closing quote,
      // and the escape should be called too short, not the quote invalid.
      if (cur_.offset >= end) return fail("numeric character escape is too short", at);
      if (!is_hex(d)) return fail("invalid character in numeric character escape: `" + quoted_char(d) + "`", cur_.pos);
      value = value * 16 + hex_value(d);
      bump();
    }
    // Characters and strings stop at `\x7F`, since a larger value would be a byte and not a
    // character. Byte and C strings take the full two digits, up to `\xFF`.
    if (!rules.bytes && !rules.c_str && value > 0x7F) return fail("out of range hex escape", at);
    if (rules.c_str && value == 0) return fail("null characters in C string literals are not supported", at);
    return true;
  }

  bool check_unicode_escape(const QuotedRules& rules, size_t end, SourcePos at) {
    bump();
    if (rules.bytes) return fail("unicode escape in " + std::string(rules.name), at);
    if (peek() != '{') return fail("incorrect unicode escape sequence", at);
    bump();
    uint32_t value = 0;
    int digits = 0;
    for (;;) {
      char32_t d = peek();
      // Stops at the literal's end, so a `}` later in the source cannot close the escape.
      if (cur_.offset >= end) return fail("unterminated unicode escape", at);
      if (d == '}') break;
      if (d == '_' && digits == 0) return fail("invalid start of unicode escape: `_`", cur_.pos);
      if (d != '_' && !is_hex(d))
        return fail("invalid character in unicode escape: `" + quoted_char(d) + "`", cur_.pos);
      if (d != '_') {
        if (++digits > 6) return fail("overlong unicode escape", at);
        value = value * 16 + hex_value(d);
      }
      bump();
    }
    bump();
    if (digits == 0) return fail("empty unicode escape", at);
    // Surrogates and values above 0x10FFFF are not Rust characters.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return fail("invalid unicode character escape", at);
    if (rules.c_str && value == 0) return fail("null characters in C string literals are not supported", at);
    return true;
  }

  // Expects a character that `is_hex` accepts. Setting bit 0x20 lowers a letter: `F` becomes `f`,
  // and `f` - `a` + 10 is 15.
  static uint32_t hex_value(char32_t d) {
    if (is_digit(d)) return d - '0';
    return (d | 0x20) - 'a' + 10;
  }

  // Offset of the quote that closes a raw string with `hashes` hashes.
  size_t find_raw_close(size_t from, size_t hashes) const {
    // For `r#"a"b"#` the quote after `a` has no hash behind it and is passed over; the one after
    // `b` has one and closes the string. With no hashes the first quote closes it.
    for (size_t quote = src_.find('"', from); quote != std::string_view::npos; quote = src_.find('"', quote + 1)) {
      size_t i = 0;
      while (i < hashes && quote + 1 + i < src_.size() && src_[quote + 1 + i] == '#') ++i;
      if (i == hashes) return quote;
    }
    return std::string_view::npos;
  }

  // r"..", r#".."#, br"..", cr".." with any number of #, up to 255.
  bool raw_string(int prefix, Quoted kind) {
    QuotedRules rules = rules_of(kind);
    SourcePos start = cur_.pos;
    size_t begin = cur_.offset;
    bump(prefix);
    size_t hashes = 0;
    while (peek() == '#') {
      bump();
      ++hashes;
    }
    if (hashes > 255) {
      return fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols, but found " +
                      std::to_string(hashes),
                  start);
    }
    if (peek() != '"') {
      if (at_end()) return fail("unterminated raw string", start);
      return fail("found invalid character; only `#` is allowed in raw string delimitation: " + quoted_char(peek()),
                  start);
    }
    bump();
    size_t close = find_raw_close(cur_.offset, hashes);
    if (close == std::string_view::npos) return fail("unterminated raw string", start);
    // Raw strings have no escapes, but the text is still walked one character at a time, to check
    // it and to keep line and column right.
    while (cur_.offset < close) {
      char32_t c = peek();
      if (c == '\r' && peek(1) != '\n') return fail("bare CR not allowed in raw " + std::string(rules.name), cur_.pos);
      if (rules.bytes && c >= 0x80) return fail("non-ASCII character in raw byte string literal", cur_.pos);
      if (rules.c_str && c == 0) return fail("null characters in C string literals are not supported", cur_.pos);
      bump();
    }
    // Steps over the closing quote and its hashes.
    bump(static_cast<int>(hashes) + 1);
    if (!eat_suffix()) return false;
    push_literal(begin, start);
    return true;
  }
};

}  // namespace

// On false, `error` holds the message and position, and `out` may contain groups that were never
// closed, so it should not be used.
bool lex(std::string_view source, Arena& arena, TokenStream& out, SourceMap& spans, LexError& error) {
  return Lexer(source, arena, out, spans, error).run();
}

}  // namespace tether
