#include "tokens/arena.h"


namespace tether {

// Chunk sizes double from 4096 up to this size; a larger request still gets a chunk big enough for
// it.
constexpr size_t max_chunk = size_t(1) << 20;

Arena::~Arena() {
  for (char* chunk : chunks_) delete[] chunk;
}

void* Arena::allocate(size_t size, size_t align) {
  uintptr_t at = (reinterpret_cast<uintptr_t>(cursor_) + align - 1) & ~(uintptr_t(align) - 1);
  if (cursor_ == nullptr || at + size > reinterpret_cast<uintptr_t>(limit_)) {
    size_t chunk = next_chunk_ > size + align ? next_chunk_ : size + align;
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(new char[chunk]);  // left uninitialised: every object is constructed in place
    cursor_ = chunks_.back();
    limit_ = cursor_ + chunk;
    if (next_chunk_ < max_chunk) next_chunk_ *= 2;
    at = (reinterpret_cast<uintptr_t>(cursor_) + align - 1) & ~(uintptr_t(align) - 1);
  }
  cursor_ = reinterpret_cast<char*>(at + size);
  used_ += size;
  return reinterpret_cast<void*>(at);
}

void* copy_into(Arena& arena, const void* data, size_t count, size_t size, size_t align) {
  if (count == 0) return nullptr;
  void* copy = arena.allocate(count * size, align);
  std::memcpy(copy, data, count * size);
  return copy;
}

void ScratchBytes::reallocate(size_t capacity, size_t element_size) {
  char* data = static_cast<char*>(::operator new(capacity * element_size));
  if (size_ != 0) std::memcpy(data, data_, size_ * element_size);
  ::operator delete(data_);
  data_ = data;
  capacity_ = capacity;
}

std::string_view Arena::save(std::string_view text) {
  if (text.empty()) return {};
  char* data = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(data, text.data(), text.size());
  return {data, text.size()};
}

}  // namespace tether
