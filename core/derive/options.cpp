/*
 * Reads the derive's options from the item's attributes and supplies the root path for generated
 * code. read_options hands the attributes in order to one OptionReader, which splits an option
 * list at its commas and stops at the first error. A crate path arrives either as tokens, checked
 * by is_path and copied, or as a string, which string_contents strips and path_from_text turns
 * into tokens. crate_root later writes that path or the default name.
 */
#include "derive/options.h"

#include "syntax/parse.h"

namespace tether {

namespace {

constexpr const char* kUnknownOption =
    "derive(Tetherable) unknown option: expected `crate = path` or `prove_covariance_manually`";
constexpr const char* kExpectedPath = "derive(Tetherable) expected a path as the value of `crate`";
constexpr const char* kDuplicateCrate = "derive(Tetherable) duplicate `crate` option";

// Where a tree starts: a group at its opening delimiter.
Span first_token_span(const TokenTree& tree) { return tree.kind == TokenKind::Group ? tree.open : tree.span; }

// A joint `=` begins a longer operator, so `crate == a` is not this option. Two tokens suffice:
// `crate =` passes, and read_option then reports the absent value.
bool is_crate_option(TokenSlice element) {
  return element.size >= 2 && element[0].is_ident("crate") && element[1].is_punct('=') &&
         element[1].spacing == Spacing::Alone;
}

// Calls `each(element, comma)` for every `,`-separated element of `list`, the
// last one included even when it is empty; `comma` is null for the last. Stops
// at the first call that returns false, and returns what that call returned.
template <class Each>
bool for_each_element(TokenSlice list, Each&& each) {
  uint32_t start = 0;
  // next steps over a whole group, so a comma inside brackets does not split the list. For `a,`
  // the loop yields `a` with its comma, and the final call yields an empty element with null.
  for (uint32_t i = 0; i < list.size; i = list[i].next(i)) {
    if (!list[i].is_punct(',')) continue;
    if (!each(TokenSlice{list.data + start, i - start}, &list[i])) return false;
    start = i + 1;
  }
  return each(TokenSlice{list.data + start, list.size - start}, nullptr);
}

bool holds_crate_option(TokenSlice list) {
  bool found = false;
  for_each_element(list, [&](TokenSlice element, const TokenTree*) {
    // The first token alone decides, so a malformed `crate` without `=` is still read as an option
    // list and reported instead of ignored. The inverted result ends the walk at the first match.
    found = found || (!element.empty() && element[0].is_ident("crate"));
    return !found;
  });
  return found;
}

bool is_tether_path(const Path* path) {
  return path && !path->leading_colon.present() && path->segments.size() == 1 && path->segments[0].ident.is("tether");
}

// The tokens inside invisible groups that wrap the whole value, as a
// macro hands over a `$p:path` fragment.
TokenSlice without_invisible_groups(TokenSlice value) {
  // The group must end where the value ends; a group followed by more tokens is left as it is. The
  // loop handles fragments passed through several macros.
  while (value.size > 0 && value[0].kind == TokenKind::Group && value[0].delimiter == Delimiter::None &&
         value[0].next(0) == value.size)
    value = value.group_contents(0);
  return value;
}

// The first colon must be joint, which tells `::` from two separate colons. The bounds test comes
// first, so an index at or past the end gives false.
bool colons_at(TokenSlice tokens, uint32_t i) {
  return i + 1 < tokens.size && tokens[i].is_punct(':') && tokens[i].spacing == Spacing::Joint &&
         tokens[i + 1].is_punct(':');
}

bool is_segment(const TokenTree& tree) { return tree.kind == TokenKind::Ident && !tree.is_ident("_"); }

// `a`, `::a::b`, `crate::a`: segments without generic arguments.
bool is_path(TokenSlice tokens) {
  // `::a::b` is six tokens: i starts at 2, moves to 3 after `a`, to 5 after the colons and to 6
  // after `b`, which is the end. An empty value or a trailing `::` leaves the loop and gives
  // false.
  uint32_t i = colons_at(tokens, 0) ? 2 : 0;
  while (i < tokens.size && is_segment(tokens[i])) {
    if (++i == tokens.size) return true;
    if (!colons_at(tokens, i)) return false;
    i += 2;
  }
  return false;
}

// The text between the quotes of a string literal without a suffix: `"a"`,
// `r"a"`, `r#"a"#`. An escape is refused: no path needs one.
bool string_contents(tether::StringView literal, tether::StringView& contents) {
  size_t hashes = 0;
  size_t open = 0;
  if (!literal.empty() && literal[0] == 'r') {
    open = 1;
    while (open < literal.size() && literal[open] == '#') ++open;
    hashes = open - 1;
  }
  // The length test guarantees that `close` lies after `open`. For `r#"a"#`, open is 2, hashes is
  // 1 and close is 4, so the contents are the one character at index 3. A prefix such as `b` fails
  // the quote test.
  if (open >= literal.size() || literal[open] != '"' || literal.size() < open + 2 + hashes) return false;
  const size_t close = literal.size() - 1 - hashes;
  if (literal[close] != '"') return false;
  for (size_t i = close + 1; i < literal.size(); ++i) {
    if (literal[i] != '#') return false;
  }
  contents = literal.substr(open + 1, close - open - 1);
  // With hashes the backslash test is skipped, but path_from_text still rejects a backslash, as it
  // belongs to no identifier.
  return hashes > 0 || contents.find('\\') == tether::StringView::npos;
}

bool is_ident_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_blanks(tether::StringView text, size_t i) {
  while (i < text.size() && is_blank(text[i])) ++i;
  return i;
}

// Joint then alone is the spacing that colons_at recognises as one `::`.
void push_colons(Span span, TokenStream& out) {
  out.push(TokenTree::punctuation(':', Spacing::Joint, span));
  out.push(TokenTree::punctuation(':', Spacing::Alone, span));
}

// A path written in a string, as tokens that all carry `span`: ASCII
// identifiers (crate names are ASCII) separated by `::`, blanks between.
bool path_from_text(tether::StringView text, Span span, TokenStream& out) {
  size_t i = skip_blanks(text, 0);
  if (text.substr(i, 2) == "::") {
    push_colons(span, out);
    i = skip_blanks(text, i + 2);
  }
  while (i < text.size() && is_ident_start(text[i])) {
    size_t end = i + 1;
    while (end < text.size() && is_ident_char(text[end])) ++end;
    const tether::StringView name = text.substr(i, end - i);
    // A lone underscore passes is_ident_start but is no identifier; is_segment excludes it in the
    // token form too.
    if (name == "_") return false;
    out.push(TokenTree::ident(name, span));
    i = skip_blanks(text, end);
    if (i == text.size()) return true;
    if (text.substr(i, 2) != "::") return false;
    push_colons(span, out);
    i = skip_blanks(text, i + 2);
  }
  return false;
}

class OptionReader {
 public:
  OptionReader(DeriveOptions& options, Error& error) : options_(options), error_(error) {}

  bool read_attribute(const Attribute& attr) {
    if (attr.args_kind != AttrArgsKind::Delimited) return true;
    // A `tether` attribute without a `crate` option falls through to the single-argument test, so
    // `#[tether(prove_covariance_manually)]` still selects the manual impl.
    if (is_tether_path(attr.path) && holds_crate_option(attr.args)) {
      return for_each_element(attr.args,
                              [&](TokenSlice element, const TokenTree* comma) { return read_option(element, comma); });
    }
    // Any other attribute: only its single argument is looked at.
    Ident argument;
    if (parse_single_ident(attr.args, argument) && argument.is("prove_covariance_manually"))
      options_.manual_covariance = true;
    return true;
  }

 private:
  bool read_option(TokenSlice element, const TokenTree* comma) {
    // An empty last element is a trailing comma and is accepted; an empty one before a comma, as
    // in `a,,b`, is refused at that comma.
    if (element.empty()) return comma == nullptr || refuse(comma->span, kUnknownOption);
    Ident argument;
    if (parse_single_ident(element, argument) && argument.is("prove_covariance_manually")) {
      options_.manual_covariance = true;
      return true;
    }
    if (!is_crate_option(element)) return refuse(first_token_span(element[0]), kUnknownOption);
    // The flag lives in the reader, so a second `crate` is refused even in another attribute.
    // Repeating `prove_covariance_manually` is accepted.
    if (crate_seen_) return refuse(element[0].span, kDuplicateCrate);
    crate_seen_ = true;
    // is_crate_option has proved at least two tokens, so the subtraction cannot wrap.
    const TokenSlice value = without_invisible_groups({element.data + 2, element.size - 2});
    // An empty value has no token to point at, so the error goes to the comma after it or, at the
    // end of the list, to the `=`.
    if (value.empty()) return refuse(comma ? comma->span : element[1].span, kExpectedPath);
    if (read_crate_path(value)) return true;
    return refuse(first_token_span(value[0]), kExpectedPath);
  }

  bool read_crate_path(TokenSlice value) {
    TokenStream& path = options_.crate_path;
    if (value.size == 1 && value[0].kind == TokenKind::Literal) {
      tether::StringView contents;
      return string_contents(value[0].text, contents) && path_from_text(contents, value[0].span, path);
    }
    if (!is_path(value)) return false;
    // Path tokens keep their own spans, whereas those made from a string all take the literal's
    // span.
    path.append(value);
    return true;
  }

  bool refuse(Span span, const char* message) {
    error_ = Error::at(span, message);
    return false;
  }

  DeriveOptions& options_;
  Error& error_;
  bool crate_seen_ = false;
};

}  // namespace

bool read_options(const List<Attribute>& attrs, DeriveOptions& options, Error& error) {
  // One reader serves all attributes, because it remembers whether `crate` was seen. After a false
  // result `options` may be partly filled.
  OptionReader reader(options, error);
  for (const Attribute& attr : attrs) {
    if (!reader.read_attribute(attr)) return false;
  }
  return true;
}

// The piece stores the address of `crate_path`, not a copy, so that slice must stay alive until
// the piece has been written.
Piece crate_root(const TokenSlice& crate_path) {
  return {[](const void* value, TokenStream& out) {
            const TokenSlice& path = *static_cast<const TokenSlice*>(value);
            if (path.empty()) {
              out.push(TokenTree::ident("tether", Span::call_site()));
            } else {
              out.append(path);
            }
          },
          &crate_path};
}

}  // namespace tether
