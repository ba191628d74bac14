// Copies of input nodes for the derive's output, and lifetime replacement:
// a copy of a type in which every free lifetime (`'static` included) is one
// given lifetime. The new lifetimes carry the call-site span; every other
// token keeps its span, and macro and verbatim tokens are left as written.
//
// rustc reads a derive's output as if it held no invisible groups. In these
// copies a macro fragment's group around an expression that does not stand
// alone (`$e * 2` with `$e` = `1 + 1`) or around bounds joined by `+` (`&$t`
// with `$t` = `dyn A + Send`) therefore becomes parentheses with the group's
// spans; other groups, and those of const arguments, stay as they are.
#pragma once

#include "util/string_view.h"

#include "derive/fault.h"
#include "syntax/ast.h"
#include "syntax/fold.h"

namespace tether {

// `'static` with the call-site span.
Lifetime static_lt();
// The lifetime written by `text` (apostrophe included) with the call-site
// span. `text` must outlive the lifetime; a text that is not a lifetime is
// a fault in the caller: `fault` is raised and `'static` returned.
Lifetime custom_lt(tether::StringView text, Fault& fault);

// A deep copy, but for the groups that rustc would read otherwise.
class OutputCopy : public Fold {
 public:
  explicit OutputCopy(Arena& arena) : Fold(arena) {}

  Type* fold_type(const Type& node) override;
  Expr* fold_expr(const Expr& node) override;
};

// Which lifetimes of a type are its own, free ones, as a traversal meets
// them. Not free: a lifetime that a `for<..>` binder in the type declares,
// with its uses in the binder's scope (re-typed, `for<'b> fn(&'b u8)` would
// shadow the impl's `'a` or read `for<'static>`); `'_`, elided wherever a
// field type can hold it (`fn` types and `Fn(..)` sugar); and every lifetime
// inside an expression the type holds (a label, a type in an array length),
// which is no parameter of the type and which an expression may not name.
// A traversal opens a scope around each node that may start one.
class FreeLifetimes {
 public:
  class Scope {
   public:
    // Declares the lifetimes of `binder` (may be null), and enters an
    // expression if `expression` holds, until the scope ends.
    Scope(FreeLifetimes& owner, const BoundLifetimes* binder, bool expression);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    FreeLifetimes& owner_;
    size_t bound_count_;
    uint32_t expression_depth_;
  };

  // Scopes for the lifetimes the node's binder declares, if it has one.
  [[nodiscard]] Scope binder_of(const Type& node);
  [[nodiscard]] Scope binder_of(const TypeParamBound& node);
  [[nodiscard]] Scope expression();

  bool is_free(const Lifetime& lifetime) const;

 private:
  Scratch<tether::StringView> bound_;  // names declared by the binders around
  uint32_t expression_depth_ = 0;
};

class ReplaceLifetime : public OutputCopy {
 public:
  ReplaceLifetime(Arena& arena, Lifetime replacement) : OutputCopy(arena), replacement_(replacement) {}

  Type* fold_type(const Type& node) override;
  TypeParamBound* fold_bound(const TypeParamBound& node) override;
  Expr* fold_expr(const Expr& node) override;
  Lifetime fold_lifetime(Lifetime node) override;

 private:
  Lifetime replacement_;
  FreeLifetimes free_;
  // Within a trait object written without `dyn` (edition 2015 and 2018),
  // the replacement takes the spans of the lifetime it replaces: a span of
  // the call site would carry the plug-in's edition into the object, which
  // rustc then refuses as a bare trait object of edition 2021.
  uint32_t bare_object_depth_ = 0;
};

// A new type in `arena` with every free lifetime replaced; `type` is left
// unchanged.
Type* replace_lifetime(const Type& type, Lifetime lifetime, Arena& arena);

}  // namespace tether
