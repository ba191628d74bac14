// Sorted arrays of names and of span handles, for membership tests. Sorting
// and searching are written once here, out of line, so that their users
// need no templates for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include "util/string_view.h"

namespace tether {

void sort_names(tether::StringView* names, size_t count);
bool contains_name(const tether::StringView* sorted, size_t count, tether::StringView name);

void sort_handles(uint32_t* handles, size_t count);
bool contains_handle(const uint32_t* sorted, size_t count, uint32_t handle);

}  // namespace tether
