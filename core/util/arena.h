// Bump allocation for one expansion: syntax nodes, node lists and generated
// text all live here and die together, so nodes need no destructors and
// building a tree costs a pointer bump per node instead of a heap call.
// Only trivially destructible objects may be placed in an arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include "util/string_view.h"

// The compiler's own traits: the standard ones are class templates,
// instantiated once for every node type that is made in an arena.
#if defined(__has_builtin) && __has_builtin(__is_trivially_destructible)
#define TETHER_TRIVIALLY_DESTRUCTIBLE(T) __is_trivially_destructible(T)
#else
#define TETHER_TRIVIALLY_DESTRUCTIBLE(T) __has_trivial_destructor(T)
#endif

namespace tether {

// The untyped part of Scratch<T>: growth is compiled once for every
// element type instead of once per type, as a std::vector's would be.
class ScratchBytes {
 public:
  ScratchBytes(const ScratchBytes&) = delete;
  ScratchBytes& operator=(const ScratchBytes&) = delete;
  ScratchBytes(ScratchBytes&& other) : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  ScratchBytes& operator=(ScratchBytes&& other);
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 protected:
  ScratchBytes() = default;
  ~ScratchBytes() { ::operator delete(data_); }
  // Moves the elements, of `element_size` bytes each, to a buffer of
  // `capacity` elements (no fewer than there are).
  void reallocate(size_t capacity, size_t element_size);
  // Appends `count` elements copied from `items`, which may be a run of this buffer.
  void append_bytes(const void* items, size_t count, size_t element_size);
  // Replaces the elements with a copy of `other`'s.
  void assign_bytes(const ScratchBytes& other, size_t element_size);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A growable heap buffer of trivially copyable values: the scratch space
// in which a list is built before its length is known and it moves into an
// arena as a List.
template <class T>
class Scratch : public ScratchBytes {
  static_assert(__is_trivially_copyable(T), "scratch elements are copied as bytes");

 public:
  Scratch() = default;
  Scratch(Scratch&&) = default;
  Scratch& operator=(Scratch&&) = default;
  explicit Scratch(size_t count) {
    for (size_t i = 0; i < count; ++i) emplace_back();
  }
  T* data() const { return reinterpret_cast<T*>(data_); }
  T* begin() const { return data(); }
  T* end() const { return begin() + size_; }
  T& operator[](size_t i) const { return begin()[i]; }
  T& front() const { return begin()[0]; }
  T& back() const { return begin()[size_ - 1]; }
  void pop_back() { --size_; }
  void push_back(const T& value) {
    const T copy = value;  // `value` may be an element here, which growing frees
    if (size_ == capacity_) reallocate(capacity_ == 0 ? 8 : capacity_ * 2, sizeof(T));
    new (data_ + size_ * sizeof(T)) T(copy);
    ++size_;
  }
  void reserve(size_t capacity) {
    if (capacity > capacity_) reallocate(capacity, sizeof(T));
  }
  void append(const T* items, size_t count) { append_bytes(items, count, sizeof(T)); }
  // Appends a value-initialised element.
  T& emplace_back() {
    push_back(T{});
    return back();
  }
};

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* allocate(size_t size, size_t align);

  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(TETHER_TRIVIALLY_DESTRUCTIBLE(T), "arena objects are never destroyed");
    return new (allocate(sizeof(T), alignof(T))) T{static_cast<Args&&>(args)...};
  }

  template <class T>
  T* make_array(size_t count) {
    static_assert(TETHER_TRIVIALLY_DESTRUCTIBLE(T), "arena objects are never destroyed");
    if (count == 0) return nullptr;
    T* data = static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
    for (size_t i = 0; i < count; ++i) new (data + i) T{};
    return data;
  }

  // Copies text into the arena; the view stays valid as long as the arena.
  tether::StringView save(tether::StringView text);

  size_t bytes_used() const { return used_; }

 private:
  Scratch<char*> chunks_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  size_t next_chunk_ = 4096;
  size_t used_ = 0;
};

// Copies `count` elements of `size` bytes into the arena; nullptr if none.
void* copy_into(Arena& arena, const void* data, size_t count, size_t size, size_t align);

// A fixed-size sequence stored in an arena: a view with no ownership.
template <class T>
struct List {
  T* data = nullptr;
  uint32_t size = 0;

  T* begin() const { return data; }
  T* end() const { return data + size; }
  bool empty() const { return size == 0; }
  T& operator[](uint32_t i) const { return data[i]; }
  T& back() const { return data[size - 1]; }

  // Copies a finished scratch buffer into the arena.
  static List copy_of(Arena& arena, const Scratch<T>& items) {
    List list;
    list.size = static_cast<uint32_t>(items.size());
    list.data = static_cast<T*>(copy_into(arena, items.begin(), items.size(), sizeof(T), alignof(T)));
    return list;
  }
};

}  // namespace tether
