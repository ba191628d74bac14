#include "syntax/error.h"

namespace tether {

Error Error::at(Span span, std::string text) {
  Error error;
  error.messages.push_back(Message{std::move(text), span, span});
  return error;
}

void append_compile_error(const Error& error, Arena& arena, TokenStream& out) {
  for (const Message& message : error.messages) {
    const Span start = message.start;
    out.push(TokenTree::punctuation(':', Spacing::Joint, start));
    out.push(TokenTree::punctuation(':', Spacing::Alone, start));
    out.push(TokenTree::ident("core", start));
    out.push(TokenTree::punctuation(':', Spacing::Joint, start));
    out.push(TokenTree::punctuation(':', Spacing::Alone, start));
    out.push(TokenTree::ident("compile_error", start));
    out.push(TokenTree::punctuation('!', Spacing::Alone, start));
    const uint32_t group = out.open_group(Delimiter::Brace, message.end, message.end, message.end);
    out.push(TokenTree::new_string(arena.save(message.text), message.end));
    out.close_group(group);
  }
}

}  // namespace tether
