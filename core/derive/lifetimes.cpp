#include "derive/lifetimes.h"

#include <cstdio>
#include <cstdlib>

#include "syntax/parse.h"

namespace tether {

Lifetime static_lt() { return custom_lt("'static"); }

Lifetime custom_lt(std::string_view text) {
  Lifetime lifetime;
  if (!make_lifetime(text, Span::call_site(), lifetime)) {
    std::fprintf(stderr, "tether: not a lifetime: %.*s\n", static_cast<int>(text.size()), text.data());
    std::abort();
  }
  return lifetime;
}

// An absent lifetime (a reference written without one) stays absent.
Lifetime ReplaceLifetime::fold_lifetime(Lifetime node) {
  return node.present() ? replacement_ : node;
}

Type* replace_lifetime(const Type& type, Lifetime lifetime, Arena& arena) {
  ReplaceLifetime replace(arena, lifetime);
  return replace.fold_type(type);
}

}  // namespace tether
