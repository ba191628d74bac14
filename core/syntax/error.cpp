#include "syntax/error.h"

namespace tether {

Error Error::at(Span span, std::string text) {
  Error error;
  error.messages.push_back(Message{std::move(text), span, span});
  return error;
}

// The tokens resolve with the call site's hygiene wherever they stand: with
// a span of the input, `::core` would be read in the input's edition, and in
// 2015 that names a module of the user's crate.
void append_compile_error(const Error& error, Arena& arena, TokenStream& out) {
  for (const Message& message : error.messages) {
    const Span start = message.start.call_site_located_at();
    const Span end = message.end.call_site_located_at();
    out.push(TokenTree::punctuation(':', Spacing::Joint, start));
    out.push(TokenTree::punctuation(':', Spacing::Alone, start));
    out.push(TokenTree::ident("core", start));
    out.push(TokenTree::punctuation(':', Spacing::Joint, start));
    out.push(TokenTree::punctuation(':', Spacing::Alone, start));
    out.push(TokenTree::ident("compile_error", start));
    out.push(TokenTree::punctuation('!', Spacing::Alone, start));
    const uint32_t group = out.open_group(Delimiter::Brace, end, end, end);
    out.push(TokenTree::new_string(arena.save(message.text), end));
    out.close_group(group);
  }
}

}  // namespace tether
