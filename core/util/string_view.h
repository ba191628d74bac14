// A view of a run of characters: the part of std::string_view's interface
// that the plug-in uses. The plug-in's units include no standard header for
// it, whose parsing costs each unit of the plug-in's clean build far more
// than this file. Views convert to and from the standard string types, for
// the tools and tests that hold those.
#pragma once

#include <cstddef>

namespace tether {

// Standard strings and views: what a view is made from and converts to.
template <class S>
concept StandardString = requires(const S& s) {
  S::npos;
  s.find_first_of('x');
  S(static_cast<const char*>(nullptr), size_t{});
};

class StringView {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr StringView() = default;
  constexpr StringView(const char* text) : data_(text), size_(__builtin_strlen(text)) {}
  constexpr StringView(const char* data, size_t size) : data_(data), size_(size) {}
  template <StandardString S>
  constexpr StringView(const S& text) : data_(text.data()), size_(text.size()) {}
  template <StandardString S>
  constexpr operator S() const {
    return S(data_, size_);
  }

  constexpr const char* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr size_t length() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const char* begin() const { return data_; }
  constexpr const char* end() const { return data_ + size_; }
  constexpr char operator[](size_t index) const { return data_[index]; }
  constexpr char front() const { return data_[0]; }
  constexpr char back() const { return data_[size_ - 1]; }

  // As the standard's, with a start past the end taken as the end.
  constexpr StringView substr(size_t start, size_t count = npos) const {
    if (start > size_) start = size_;
    if (count > size_ - start) count = size_ - start;
    return {data_ + start, count};
  }
  constexpr void remove_prefix(size_t count) {
    data_ += count;
    size_ -= count;
  }
  constexpr void remove_suffix(size_t count) { size_ -= count; }

  constexpr size_t find(char ch, size_t start = 0) const {
    if (start >= size_) return npos;
    if (!__builtin_is_constant_evaluated()) {
      const void* found = __builtin_memchr(data_ + start, ch, size_ - start);
      return found == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(found) - data_);
    }
    for (size_t at = start; at < size_; ++at) {
      if (data_[at] == ch) return at;
    }
    return npos;
  }
  constexpr size_t find(StringView part, size_t start = 0) const {
    for (size_t at = start; part.size_ <= size_ && at <= size_ - part.size_; ++at) {
      if (substr(at, part.size_) == part) return at;
    }
    return npos;
  }
  constexpr size_t rfind(char ch) const {
    for (size_t at = size_; at > 0; --at) {
      if (data_[at - 1] == ch) return at - 1;
    }
    return npos;
  }
  constexpr bool starts_with(StringView prefix) const { return substr(0, prefix.size_) == prefix; }
  constexpr bool starts_with(char ch) const { return size_ > 0 && data_[0] == ch; }
  constexpr bool ends_with(StringView suffix) const {
    return size_ >= suffix.size_ && substr(size_ - suffix.size_) == suffix;
  }

  // Negative, zero or positive as this view sorts before, with or after `other`.
  constexpr int compare(StringView other) const {
    const size_t common = size_ < other.size_ ? size_ : other.size_;
    const int order = common == 0 ? 0 : __builtin_memcmp(data_, other.data_, common);
    if (order != 0) return order;
    return size_ < other.size_ ? -1 : (size_ > other.size_ ? 1 : 0);
  }

  friend constexpr bool operator==(StringView left, StringView right) {
    return left.size_ == right.size_ && (left.size_ == 0 || __builtin_memcmp(left.data_, right.data_, left.size_) == 0);
  }
  // Against a standard string or view, preferred to the conversions either way.
  template <StandardString S>
  friend constexpr bool operator==(StringView left, const S& right) {
    return left == StringView(right);
  }
  friend constexpr bool operator<(StringView left, StringView right) { return left.compare(right) < 0; }
  friend constexpr bool operator>(StringView left, StringView right) { return left.compare(right) > 0; }
  friend constexpr bool operator<=(StringView left, StringView right) { return left.compare(right) <= 0; }
  friend constexpr bool operator>=(StringView left, StringView right) { return left.compare(right) >= 0; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace tether
