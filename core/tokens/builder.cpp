#include "tokens/builder.h"

#include <cstdio>
#include <cstdlib>

namespace tether {

namespace {

bool is_word_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_word_char(char c) { return is_word_start(c) || (c >= '0' && c <= '9'); }

constexpr std::string_view kOperators[] = {"::", "->", "==", ">>", "=>", ".."};
constexpr std::string_view kPunctuation = "+&!:,.=><#;*-?|/";

[[noreturn]] void bad_template(std::string_view text, size_t at) {
  std::fprintf(stderr, "tether: malformed template at %zu: %.*s\n", at, static_cast<int>(text.size()), text.data());
  std::abort();
}

Delimiter delimiter_of(char c) {
  switch (c) {
    case '(': case ')': return Delimiter::Parenthesis;
    case '[': case ']': return Delimiter::Bracket;
    default: return Delimiter::Brace;
  }
}

}  // namespace

void TokenBuilder::ident(std::string_view text, Span span) { out_.push(TokenTree::ident(text, span)); }

void TokenBuilder::lifetime(std::string_view text) {
  out_.push(TokenTree::punctuation('\'', Spacing::Joint, Span::call_site()));
  out_.push(TokenTree::ident(text.substr(1), Span::call_site()));
}

void TokenBuilder::punct(char ch) { out_.push(TokenTree::punctuation(ch, Spacing::Alone, Span::call_site())); }

void TokenBuilder::op(std::string_view two_chars) {
  out_.push(TokenTree::punctuation(two_chars[0], Spacing::Joint, Span::call_site()));
  out_.push(TokenTree::punctuation(two_chars[1], Spacing::Alone, Span::call_site()));
}

void TokenBuilder::quote(std::string_view text, std::initializer_list<Piece> pieces) {
  const size_t depth = open_.size();
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\n') {
      ++i;
    } else if (is_word_start(c)) {
      size_t j = i + 1;
      while (j < text.size() && is_word_char(text[j])) ++j;
      ident(text.substr(i, j - i));
      i = j;
    } else if (c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && is_word_char(text[j])) ++j;
      if (j == i + 1) bad_template(text, i);
      lifetime(text.substr(i, j - i));
      i = j;
    } else if (c == '$') {
      const size_t index = (i + 1 < text.size()) ? static_cast<size_t>(text[i + 1] - '0') : pieces.size();
      if (index >= pieces.size()) bad_template(text, i);
      append(pieces.begin()[index]);
      i += 2;
    } else if (c == '(' || c == '[' || c == '{') {
      open_.push_back(out_.open_group_call_site(delimiter_of(c)));
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      if (open_.size() <= depth || out_.trees[open_.back()].delimiter != delimiter_of(c)) bad_template(text, i);
      out_.close_group(open_.back());
      open_.pop_back();
      ++i;
    } else {
      bool matched = false;
      for (std::string_view o : kOperators) {
        if (text.substr(i, 2) == o) {
          op(o);
          i += 2;
          matched = true;
          break;
        }
      }
      if (matched) continue;
      if (kPunctuation.find(c) == std::string_view::npos) bad_template(text, i);
      punct(c);
      ++i;
    }
  }
  if (open_.size() != depth) bad_template(text, text.size());
}

}  // namespace tether
