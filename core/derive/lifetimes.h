// Copies of input nodes for the derive's output, and lifetime replacement:
// a copy of a type in which every lifetime, wherever it stands (`'static`,
// `'_` and binder-declared ones included), is one given lifetime. The new
// lifetimes carry the call-site span; every other token keeps its span, and
// macro and verbatim tokens are left as written.
//
// rustc reads a derive's output as if it held no invisible groups. In these
// copies a macro fragment's group around an expression that does not stand
// alone (`$e * 2` with `$e` = `1 + 1`) or around bounds joined by `+` (`&$t`
// with `$t` = `dyn A + Send`) therefore becomes parentheses with the group's
// spans; other groups, and those of const arguments, stay as they are.
#pragma once

#include <string_view>

#include "derive/written.h"
#include "syntax/ast.h"
#include "syntax/fold.h"

namespace tether {

// `'static` with the call-site span.
Lifetime static_lt();
// The lifetime written by `text` (apostrophe included) with the call-site
// span. `text` must outlive the lifetime; a text that is not a lifetime is
// a fault in the caller: `fault` is raised and `'static` returned.
Lifetime custom_lt(std::string_view text, Fault& fault);

// A deep copy, but for the groups that rustc would read otherwise.
class OutputCopy : public Fold {
 public:
  explicit OutputCopy(Arena& arena) : Fold(arena) {}

  Type* fold_type(const Type& node) override;
  Expr* fold_expr(const Expr& node) override;
  GenericArg* fold_generic_arg(const GenericArg& node) override;
};

// Bounds as written (each with the `+` after it) for the derive's output.
Punctuated<TypeParamBound*> output_copy(const Punctuated<TypeParamBound*>& bounds, Arena& arena);

class ReplaceLifetime : public OutputCopy {
 public:
  ReplaceLifetime(Arena& arena, Lifetime replacement) : OutputCopy(arena), replacement_(replacement) {}

  Lifetime fold_lifetime(Lifetime node) override;

 private:
  Lifetime replacement_;
};

// A new type in `arena`; `type` is left unchanged.
Type* replace_lifetime(const Type& type, Lifetime lifetime, Arena& arena);

}  // namespace tether
