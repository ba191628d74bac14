// Error values: what the parser and the derive report about the user's code.
// An error is a non-empty list of messages, each with a start and an end
// span, and becomes compile-error tokens at the edge of the derive.
#pragma once

#include <string>
#include <vector>

#include "tokens/arena.h"
#include "tokens/token.h"

namespace tether {

struct Message {
  std::string text;
  Span start;
  Span end;
};

struct Error {
  std::vector<Message> messages;

  static Error at(Span span, std::string text);
  bool empty() const { return messages.empty(); }
};

// Appends, for each message, `::core::compile_error!{"text"}`: the path and
// `!` located at the start span, the brace group and the string at the end
// span, all resolved at the call site.
void append_compile_error(const Error& error, Arena& arena, TokenStream& out);

}  // namespace tether
