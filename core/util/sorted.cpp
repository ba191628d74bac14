/*
 * Sorts arrays in place and answers membership by binary search, for names and handles alike. Both
 * steps share one comparison, so an array must have been through the matching sort before it is
 * searched.
 */
#include "util/sorted.h"

#include <cstdlib>

namespace tether {

namespace {

template <class T>
int compare(const void* a, const void* b) {
  const T& x = *static_cast<const T*>(a);
  const T& y = *static_cast<const T*>(b);
  // Needs only `<`, and avoids subtraction, which would wrap for unsigned handles.
  return x < y ? -1 : y < x ? 1 : 0;
}

template <class T>
bool contains(const T* sorted, size_t count, const T& value) {
  // An empty array may have a null pointer, so it never reaches bsearch.
  return count != 0 && std::bsearch(&value, sorted, count, sizeof(T), compare<T>) != nullptr;
}

}  // namespace

void sort_names(tether::StringView* names, size_t count) {
  if (count > 1) std::qsort(names, count, sizeof *names, compare<tether::StringView>);
}

bool contains_name(const tether::StringView* sorted, size_t count, tether::StringView name) {
  return contains(sorted, count, name);
}

void sort_handles(uint32_t* handles, size_t count) {
  if (count > 1) std::qsort(handles, count, sizeof *handles, compare<uint32_t>);
}

bool contains_handle(const uint32_t* sorted, size_t count, uint32_t handle) { return contains(sorted, count, handle); }

}  // namespace tether
