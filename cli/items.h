// Finding the items of a Rust source file that derive Tetherable, and the
// tokens rustc would hand the derive for each.
#pragma once

#include <string_view>
#include <vector>

#include "tokens/arena.h"
#include "tokens/token.h"

namespace tether::cli {

struct DeriveItem {
  // The item without the `#[derive]` attributes up to and including the
  // one naming `Tetherable`, as rustc removes them before calling a derive.
  TokenStream tokens;
  std::string_view name;  // empty when the item has no name token
  Span derive_at;         // the `#` of the derive attribute naming `Tetherable`; call site if none
};

// The structs, enums and unions at the top level of `file` and inside
// `mod name { ... }` blocks that carry a derive naming `Tetherable`, in
// source order.
std::vector<DeriveItem> find_derive_items(TokenSlice file, Arena& arena);

// `file` taken whole as one item; derive attributes are removed as above.
DeriveItem whole_file_item(TokenSlice file);

}  // namespace tether::cli
