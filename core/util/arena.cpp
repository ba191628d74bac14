/*
 * Hands out arena memory by moving a cursor through heap chunks, and grows the untyped buffers
 * behind Scratch. The arena keeps its chunk pointers in such a buffer and frees the chunks only
 * when it is destroyed. Buffer sizes and capacities count elements, so each growing call must pass
 * the same element size.
 */
#include "util/arena.h"


namespace tether {

constexpr size_t max_chunk = size_t(1) << 20;

Arena::~Arena() {
  for (char* chunk : chunks_) delete[] chunk;
}

void* Arena::allocate(size_t size, size_t align) {
  // Rounds up to a multiple of `align`, a power of two: 0x1003 with align 8 gives 0x1008.
  uintptr_t at = (reinterpret_cast<uintptr_t>(cursor_) + align - 1) & ~(uintptr_t(align) - 1);
  if (cursor_ == nullptr || at + size > reinterpret_cast<uintptr_t>(limit_)) {
    // The extra `align` bytes leave room for rounding up; a 10000-byte request with align 8 gets a
    // chunk of 10008. What was left of the previous chunk is not used again.
    size_t chunk = next_chunk_ > size + align ? next_chunk_ : size + align;
    chunks_.push_back(nullptr);        // the slot first, so that a failed allocation below leaks nothing
    chunks_.back() = new char[chunk];  // left uninitialised: every object is constructed in place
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
  const size_t bytes = capacity * element_size;
  char* data = static_cast<char*>(::operator new(bytes));
  // An empty buffer may have a null `data_`, which memcpy must not be given.
  if (size_ != 0) std::memcpy(data, data_, size_ * element_size);
  ::operator delete(data_);
  data_ = data;
  capacity_ = capacity;
}

ScratchBytes& ScratchBytes::operator=(ScratchBytes&& other) {
  // Without this test, self-assignment would free the buffer it is about to keep.
  if (this != &other) {
    ::operator delete(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

void ScratchBytes::append_bytes(const void* items, size_t count, size_t element_size) {
  if (count == 0) return;
  char* old = nullptr;
  if (size_ + count > capacity_) {
    // The old buffer lives until the copy: `items` may be a run of it.
    old = data_;
    // At least doubles: a full buffer of 8 grows to 16 for 3 more elements, but to 28 for 20 more.
    size_t capacity = capacity_ * 2 > size_ + count ? capacity_ * 2 : size_ + count;
    const size_t bytes = capacity * element_size;
    data_ = static_cast<char*>(::operator new(bytes));
    if (size_ != 0) std::memcpy(data_, old, size_ * element_size);
    capacity_ = capacity;
  }
  std::memcpy(data_ + size_ * element_size, items, count * element_size);
  size_ += count;
  ::operator delete(old);
}

void ScratchBytes::assign_bytes(const ScratchBytes& other, size_t element_size) {
  if (this == &other) return;
  // Emptied first, so that growing copies none of the old elements; a large enough buffer is
  // reused.
  size_ = 0;
  append_bytes(other.data_, other.size_, element_size);
}

tether::StringView Arena::save(tether::StringView text) {
  if (text.empty()) return {};
  char* data = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(data, text.data(), text.size());
  return {data, text.size()};
}

}  // namespace tether
