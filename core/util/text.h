// Text: an owned, growable run of characters, for what is built at run
// time (an error's message, a name with a number in it). The plug-in's
// units read no <string>, whose header is a large share of what a unit
// costs to compile; this is the text type they build with.
#pragma once

#include <cstddef>
#include <cstdint>
#include "util/string_view.h"

#include "util/arena.h"

namespace tether {

class Text {
 public:
  Text() = default;
  // Implicit, so that a literal or a view is taken where a Text is wanted.
  Text(tether::StringView text) { bytes_.append(text.data(), text.size()); }
  Text(const char* text) : Text(tether::StringView(text)) {}
  Text(const Text& other) : Text(other.view()) {}
  Text(Text&&) = default;
  Text& operator=(const Text& other);
  Text& operator=(Text&&) = default;

  tether::StringView view() const { return {bytes_.data(), bytes_.size()}; }
  operator tether::StringView() const { return view(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool starts_with(tether::StringView prefix) const { return view().starts_with(prefix); }

  Text& operator+=(tether::StringView text) {
    bytes_.append(text.data(), text.size());
    return *this;
  }
  Text& operator+=(char c) {
    bytes_.push_back(c);
    return *this;
  }
  // Appends `value` in decimal.
  Text& append_decimal(uint64_t value);

  friend Text operator+(Text left, tether::StringView right) { return static_cast<Text&&>(left += right); }
  friend bool operator==(const Text& left, tether::StringView right) { return left.view() == right; }

 private:
  Scratch<char> bytes_;
};

}  // namespace tether
