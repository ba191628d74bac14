// The item's bounds and where clause as the impl repeats them.
//
// The impl declares a lifetime `'a` of its own, so every `for<'a>` binder
// it copies would shadow it: such a binder and its uses are renamed to the
// first of `'a0`, `'a1`, ... that the binder's scope leaves unused.
//
// In the one-lifetime forms the impl does not declare the item's lifetime
// (`'x`), so a bound or predicate naming it would use an undeclared name.
// Such a bound becomes a predicate higher-ranked over `'x`, written once
// (two copies, at `'static` and at `'a`, leave rustc unable to choose
// between them): `T: 'x + Clone + From<&'x str>` keeps `T: Clone` where it
// was declared and adds `for<'x> T: 'x + From<&'x str>`. The binder's `'x`
// has the span of the item's declaration, so it binds what that bound.
#pragma once

#include "derive/fault.h"
#include "syntax/ast.h"

namespace tether {

// Copies for the output with `for<'a>` binders renamed.
Punctuated<TypeParamBound*> output_bounds(const Punctuated<TypeParamBound*>& bounds, Arena& arena);
// The type itself when no binder in it declares `'a`.
const Type& without_shadowing_binders(const Type& type, Arena& arena);

// What the one-lifetime forms write of the item's generics. `lifetime` is
// the item's lifetime parameter as declared.
class LifetimeSplit {
 public:
  LifetimeSplit(const Lifetime& lifetime, Arena& arena) : lifetime_(lifetime), arena_(arena) {}

  // The bounds of a type parameter that do not name the item's lifetime,
  // as written (no `+` after the last); those that do become predicates
  // appended to `out`.
  Punctuated<TypeParamBound*> split_param(const TypeParam& param, Scratch<WherePredicate*>& out);
  // A where predicate (already an output copy) as one or more predicates.
  void split_predicate(TypePredicate& predicate, Scratch<WherePredicate*>& out);

 private:
  struct Parts {
    Punctuated<TypeParamBound*> unnamed;   // not naming the lifetime, in order
    Scratch<TypeParamBound*> own_binders;  // naming it, each with its own `for<..>`
    Punctuated<TypeParamBound*> named;     // the others naming it, in order
  };

  bool names_lifetime(const Type& type) const;
  bool names_lifetime(const TypeParamBound& bound) const;
  bool names_lifetime(const TypePredicate& predicate) const;
  Parts split(const Punctuated<TypeParamBound*>& bounds) const;
  void write_parts(Type* bounded, const Punct& colon, const Parts& parts, Scratch<WherePredicate*>& out);
  void bind_whole(const TypePredicate& predicate, Scratch<WherePredicate*>& out);
  // One predicate bound by a binder: the lifetime, then the `for<..>`
  // lists given (each may be null), before `bounded: bounds`.
  WherePredicate* bound_predicate(const BoundLifetimes* first_list, const BoundLifetimes* second_list, Type* bounded,
                                  const Punct& colon, Punctuated<TypeParamBound*> bounds);
  BoundLifetimes* binder(const Lifetime& declared, const BoundLifetimes* first_list, const BoundLifetimes* second_list);

  Lifetime lifetime_;
  Arena& arena_;
};

// `T: Sized` (`T` with its declared span) when the item is a struct whose
// last field's type is exactly a type parameter declared `?Sized`, or null.
WherePredicate* sized_tail_predicate(const DeriveInput& input, Arena& arena, Fault& fault);

// The where clause's predicates, in order: as written without a lifetime,
// split by it with one (a predicate on `Self` is one on the item at its
// lifetime, `Name<'x, ..>`).
void where_predicates(const DeriveInput& input, const Lifetime* lifetime, Arena& arena, Scratch<WherePredicate*>& out);

}  // namespace tether
