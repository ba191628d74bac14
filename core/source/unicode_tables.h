// Layout of the generated Unicode tables (unicode_tables.cpp); only
// unicode.cpp reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tether::unicode {

struct CodeRange {
  char32_t lo, hi;
};
struct ClassRange {
  char32_t lo, hi;
  uint8_t combining_class;
};
struct Decomposition {
  char32_t code;
  uint16_t offset;  // into the pool: the full canonical decomposition
  uint8_t size;
};
struct Composition {
  char32_t first, second, composite;
};

template <class T>
struct Table {
  const T* data;
  size_t size;
};

struct Tables {
  Table<CodeRange> xid_start, xid_continue, escaped;
  Table<ClassRange> combining_class;
  Table<Decomposition> decomposition;
  const char32_t* decomposition_pool;
  Table<Composition> composition;
};

extern const Tables kTables;

}  // namespace tether::unicode
