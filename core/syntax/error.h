// Error values: what the parser and the derive report about the user's code.
// An error is a non-empty list of messages, each with a start and an end
// span, and becomes compile-error tokens at the edge of the derive.
#pragma once

#include "util/arena.h"
#include "util/text.h"
#include "tokens/token.h"

namespace tether {

struct Message {
  Text text;
  Span start;
  Span end;
};

// The messages of an error, in order, each held on the heap (a message's
// text owns memory, so the messages cannot be moved as bytes).
class Messages {
 public:
  Messages() = default;
  Messages(const Messages& other) { *this = other; }
  Messages(Messages&&) = default;
  Messages& operator=(const Messages& other);
  Messages& operator=(Messages&& other);
  ~Messages() { clear(); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  Message& operator[](size_t i) const { return *items_[i]; }
  Message& front() const { return *items_.front(); }
  void push_back(Message message);
  void clear();

  // Iterates over the messages themselves, not the pointers to them.
  class Iterator {
   public:
    explicit Iterator(Message* const* at) : at_(at) {}
    Message& operator*() const { return **at_; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    Message* const* at_;
  };
  Iterator begin() const { return Iterator(items_.begin()); }
  Iterator end() const { return Iterator(items_.end()); }

 private:
  Scratch<Message*> items_;
};

struct Error {
  Messages messages;

  static Error at(Span span, Text text);
  bool empty() const { return messages.empty(); }
};

// Appends, for each message, `::core::compile_error!{"text"}`: the path and
// `!` located at the start span, the brace group and the string at the end
// span, all resolved at the call site.
void append_compile_error(const Error& error, Arena& arena, TokenStream& out);

}  // namespace tether
