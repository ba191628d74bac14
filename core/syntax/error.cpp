#include "syntax/error.h"

namespace tether {

Messages& Messages::operator=(const Messages& other) {
  if (this != &other) {
    clear();
    for (const Message& message : other) push_back(message);
  }
  return *this;
}

Messages& Messages::operator=(Messages&& other) {
  if (this != &other) {
    clear();
    items_ = static_cast<Scratch<Message*>&&>(other.items_);
  }
  return *this;
}

void Messages::push_back(Message message) { items_.push_back(new Message(static_cast<Message&&>(message))); }

void Messages::clear() {
  for (Message* message : items_) delete message;
  items_.clear();
}

Error Error::at(Span span, Text text) {
  Error error;
  error.messages.push_back(Message{static_cast<Text&&>(text), span, span});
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
