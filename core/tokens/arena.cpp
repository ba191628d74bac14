#include "tokens/arena.h"

#include <algorithm>

namespace tether {

void* Arena::allocate(size_t size, size_t align) {
  uintptr_t at = (reinterpret_cast<uintptr_t>(cursor_) + align - 1) & ~(uintptr_t(align) - 1);
  if (cursor_ == nullptr || at + size > reinterpret_cast<uintptr_t>(limit_)) {
    size_t chunk = std::max(next_chunk_, size + align);
    chunks_.push_back(std::make_unique<char[]>(chunk));
    cursor_ = chunks_.back().get();
    limit_ = cursor_ + chunk;
    next_chunk_ = std::min<size_t>(next_chunk_ * 2, size_t(1) << 20);
    at = (reinterpret_cast<uintptr_t>(cursor_) + align - 1) & ~(uintptr_t(align) - 1);
  }
  cursor_ = reinterpret_cast<char*>(at + size);
  used_ += size;
  return reinterpret_cast<void*>(at);
}

std::string_view Arena::save(std::string_view text) {
  if (text.empty()) return {};
  char* data = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(data, text.data(), text.size());
  return {data, text.size()};
}

}  // namespace tether
