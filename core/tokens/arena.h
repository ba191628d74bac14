// Bump allocation for one expansion: syntax nodes, node lists and generated
// text all live here and die together, so nodes need no destructors and
// building a tree costs a pointer bump per node instead of a heap call.
// Only trivially destructible objects may be placed in an arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tether {

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* allocate(size_t size, size_t align);

  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    return new (allocate(sizeof(T), alignof(T))) T{static_cast<Args&&>(args)...};
  }

  template <class T>
  T* make_array(size_t count) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    if (count == 0) return nullptr;
    T* data = static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
    for (size_t i = 0; i < count; ++i) new (data + i) T{};
    return data;
  }

  // Copies text into the arena; the view stays valid as long as the arena.
  std::string_view save(std::string_view text);

  size_t bytes_used() const { return used_; }

 private:
  std::vector<char*> chunks_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  size_t next_chunk_ = 4096;
  size_t used_ = 0;
};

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

  // Copies a finished scratch vector into the arena.
  static List copy_of(Arena& arena, const std::vector<T>& items) {
    List list;
    list.size = static_cast<uint32_t>(items.size());
    list.data = arena.make_array<T>(items.size());
    for (size_t i = 0; i < items.size(); ++i) list.data[i] = items[i];
    return list;
  }
};

}  // namespace tether
