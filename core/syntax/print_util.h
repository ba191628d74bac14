// Shared pieces of the printer's families (internal to syntax/).
#pragma once

#include "syntax/print.h"

namespace tether {

// Opens a group with the node's delimiter spans (call-site where absent).
uint32_t open_delim(const Delim& delim, Delimiter fallback, TokenStream& out);
inline void close_delim(uint32_t header, TokenStream& out) { out.close_group(header); }

// Prints each element and the separator that followed it as written.
template <class T>
void print_punctuated(const Punctuated<T>& list, TokenStream& out) {
  for (const auto& pair : list.pairs) {
    print(pair.value, out);
    print(pair.sep, out);
  }
}

template <class T>
void print_all(List<T> list, TokenStream& out) {
  for (const auto& item : list) print(item, out);
}

}  // namespace tether
