/*
 * Deep-copies text, reusing the target's buffer when it fits, and appends numbers in decimal.
 */
#include "util/text.h"

namespace tether {

Text& Text::operator=(const Text& other) {
  if (this != &other) {
    bytes_.clear();
    bytes_.append(other.bytes_.data(), other.bytes_.size());
  }
  return *this;
}

Text& Text::append_decimal(uint64_t value) {
  // Twenty digits hold the largest 64-bit value; 305 is stored as 5, 0, 3 and appended backwards.
  char digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) bytes_.push_back(digits[--count]);
  return *this;
}

}  // namespace tether
