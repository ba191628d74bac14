// Lifetime replacement: a copy of a type in which every lifetime, wherever
// it stands (`'static`, `'_` and binder-declared ones included), is one
// given lifetime. The new lifetimes carry the call-site span; every other
// token keeps its span, and macro and verbatim tokens are left as written.
#pragma once

#include <string_view>

#include "syntax/ast.h"
#include "syntax/fold.h"

namespace tether {

// `'static` with the call-site span.
Lifetime static_lt();
// The lifetime written by `text` (apostrophe included) with the call-site
// span. `text` must outlive the lifetime; a text that is not a lifetime is
// a bug in the caller and aborts.
Lifetime custom_lt(std::string_view text);

class ReplaceLifetime : public Fold {
 public:
  ReplaceLifetime(Arena& arena, Lifetime replacement) : Fold(arena), replacement_(replacement) {}

  Lifetime fold_lifetime(Lifetime node) override;

 private:
  Lifetime replacement_;
};

// A new type in `arena`; `type` is left unchanged.
Type* replace_lifetime(const Type& type, Lifetime lifetime, Arena& arena);

}  // namespace tether
