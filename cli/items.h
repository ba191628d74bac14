// Finding the items of a Rust source file that derive Tetherable, and the
// tokens rustc would hand the derive for each.
#pragma once

#include <string_view>
#include <vector>

#include "util/arena.h"
#include "tokens/token.h"

namespace tether::cli {

struct DeriveItem {
  // The item without the `#[derive]` attributes up to and including the
  // one naming `Tetherable`, as rustc removes them before calling a derive.
  TokenStream tokens;
  std::string_view name;  // empty when the item has no name token
  Span derive_at;         // the `#` of the derive attribute naming `Tetherable`; call site if none
  // The predicates of the `cfg_attr`s around that derive, which the
  // expansion takes to hold, outermost first.
  std::vector<TokenSlice> predicates;
};

// The structs, enums and unions of `file` that carry a derive naming
// `Tetherable`, also in a `cfg_attr`, in source order: at the top level and
// inside any group that may hold items (modules, function bodies, impl and
// trait blocks, constant blocks), but not inside macro calls.
std::vector<DeriveItem> find_derive_items(TokenSlice file, Arena& arena);

// `file` taken whole as one item; derive attributes are removed as above.
DeriveItem whole_file_item(TokenSlice file);

}  // namespace tether::cli
