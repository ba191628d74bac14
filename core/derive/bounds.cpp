/*
 * Rewrites the bounds and where clause of an item for an impl that has a lifetime `'a` of its own.
 * where_predicates first copies each type predicate with binders of `'a` renamed, then puts the
 * item type in place of a bounded `Self`, and last hands the copy to LifetimeSplit. That class
 * leaves the parts that do not name the item's lifetime alone and puts the others under a
 * `for<...>` binder declaring it. If the item's lifetime is itself called `'a`, it gets an unused
 * name in each such part. New nodes are made in the arena, while unchanged ones may be shared with
 * the input.
 */
#include "derive/bounds.h"

#include "derive/lifetimes.h"
#include "syntax/visit.h"
#include "tokens/builder.h"

namespace tether {

namespace {

// Compared with the identifier text of lifetimes, so it has no apostrophe.
constexpr tether::StringView kImplLifetime = "a";

Punct call_site_punct(tether::StringView op) {
  Punct punct;
  punct.op = op;
  return punct;
}

// A null binder declares nothing, so callers can pass a node's binder field as it is.
bool declares_impl_lifetime(const BoundLifetimes* binder) {
  if (!binder) return false;
  for (uint32_t i = 0; i < binder->params.size(); ++i) {
    const auto* param = node_as<LifetimeParam>(binder->params[i]);
    if (param && param->lifetime.ident.text == kImplLifetime) return true;
  }
  return false;
}

// Every lifetime name that a node uses or declares.
class LifetimeNames : public Visit {
 public:
  void visit_lifetime(const Lifetime& node) override { names.push_back(node.ident.text); }
  // There is one overload for each node type that in_scope is used with, so the template need not
  // know which one it holds.
  void collect(const Type& node) { visit_type(node); }
  void collect(const TypeParamBound& node) { visit_bound(node); }
  void collect(const WherePredicate& node) { visit_where_predicate(node); }

  Scratch<tether::StringView> names;
};

// The first of `a0`, `a1`, ... that is not among `used`.
tether::StringView unused_impl_lifetime_name(const Scratch<tether::StringView>& used, Arena& arena) {
  // The loop ends because `used` is finite. With `a`, `a0` and `a2` in use it skips `a0` and
  // returns `a1`.
  for (uint32_t i = 0;; ++i) {
    Text candidate{kImplLifetime};
    candidate.append_decimal(i);
    bool taken = false;
    for (tether::StringView name : used) taken = taken || name == tether::StringView(candidate);
    // The candidate is a local text, so its characters are saved in the arena for the view that is
    // returned.
    if (!taken) return arena.save(candidate);
  }
}

// An output copy in which a binder declaring `'a` declares the first of
// `'a0`, `'a1`, ... unused in its scope instead, and its uses there follow
// (the tokens keep their spans). Labels and lifetimes inside expressions
// are no uses of a binder's lifetime and stay.
class BinderRenaming : public OutputCopy {
 public:
  explicit BinderRenaming(Arena& arena) : OutputCopy(arena) {}

  Type* fold_type(const Type& node) override {
    const auto* bare_fn = node_as<TypeBareFn>(&node);
    // The qualified call folds this node with the base class; a plain fold_type would come back to
    // this override for the same node without end.
    return in_scope<Type>(bare_fn ? bare_fn->binder : nullptr, node, [&] { return OutputCopy::fold_type(node); });
  }

  TypeParamBound* fold_bound(const TypeParamBound& node) override {
    const auto* trait = node_as<TraitBound>(&node);
    return in_scope<TypeParamBound>(trait ? trait->binder : nullptr, node,
                                    [&] { return OutputCopy::fold_bound(node); });
  }

  WherePredicate* fold_where_predicate(const WherePredicate& node) override {
    const auto* predicate = node_as<TypePredicate>(&node);
    return in_scope<WherePredicate>(predicate ? predicate->binder : nullptr, node,
                                    [&] { return OutputCopy::fold_where_predicate(node); });
  }

  Expr* fold_expr(const Expr& node) override {
    // A counter rather than a flag, because expressions nest: leaving an inner one must not switch
    // renaming on again inside the outer one.
    ++expression_depth_;
    Expr* out = OutputCopy::fold_expr(node);
    --expression_depth_;
    return out;
  }

  Lifetime fold_lifetime(Lifetime node) override {
    // With no renamed binder around, `'a` is the item's own lifetime and stays; otherwise it
    // belongs to the innermost binder that declares it, whose new name is last.
    if (expression_depth_ == 0 && !renames_.empty() && node.ident.text == kImplLifetime)
      node.ident.text = renames_.back();
    return node;
  }

 private:
  // Folds `node`, the scope of `binder`, with the binder's `'a` renamed
  // when it declares one.
  template <class Out, class Node, class FoldNode>
  Out* in_scope(const BoundLifetimes* binder, const Node& node, FoldNode fold_node) {
    if (!declares_impl_lifetime(binder)) return fold_node();
    LifetimeNames used;
    // Names are gathered over the whole scope before folding, so the new name cannot capture
    // another lifetime used there: `for<'a> F<'a, 'a0>` becomes `for<'a1> F<'a1, 'a0>`.
    used.collect(node);
    renames_.push_back(unused_impl_lifetime_name(used.names, arena()));
    Out* out = fold_node();
    renames_.pop_back();
    return out;
  }

  Scratch<tether::StringView> renames_;  // the new names of the binders around, innermost last
  uint32_t expression_depth_ = 0;
};

// Whether a lifetime of the given name occurs free: in the scope of no
// binder that declares it, and outside expressions.
class NamesLifetime : public Visit {
 public:
  explicit NamesLifetime(tether::StringView name) : name_(name) {}

  void visit_type(const Type& node) override {
    // The scope object has to live until the visit below returns, since the binder's names are
    // hidden from is_free only meanwhile.
    const auto scope = free_.binder_of(node);
    Visit::visit_type(node);
  }
  void visit_bound(const TypeParamBound& node) override {
    const auto scope = free_.binder_of(node);
    Visit::visit_bound(node);
  }
  void visit_where_predicate(const WherePredicate& node) override {
    const auto* predicate = node_as<TypePredicate>(&node);
    const FreeLifetimes::Scope scope(free_, predicate ? predicate->binder : nullptr, false);
    Visit::visit_where_predicate(node);
  }
  void visit_expr(const Expr& node) override {
    const auto scope = free_.expression();
    Visit::visit_expr(node);
  }
  void visit_lifetime(const Lifetime& node) override {
    found = found || (node.ident.text == name_ && free_.is_free(node));
  }

  bool found = false;

 private:
  tether::StringView name_;
  FreeLifetimes free_;
};

// Renames the item's lifetime `'a` where it occurs free; the new name has
// the call-site span, or in a trait object without `dyn` the spans of the
// lifetime it replaces.
class RenameItemLifetime : public ReplaceLifetime {
 public:
  RenameItemLifetime(Arena& arena, Lifetime renamed) : ReplaceLifetime(arena, renamed) {}

  Lifetime fold_lifetime(Lifetime node) override {
    return node.ident.text == kImplLifetime ? ReplaceLifetime::fold_lifetime(node) : node;
  }
};

using BoundPair = Punctuated<TypeParamBound*>::Pair;

// The bounds in order, each with the `+` that followed it but the last.
Punctuated<TypeParamBound*> without_final_plus(const Scratch<BoundPair>& pairs, Arena& arena) {
  Punctuated<TypeParamBound*> bounds;
  bounds.pairs = List<BoundPair>::copy_of(arena, pairs);
  // The pairs are picked in order from a written list, in which only the last bound can lack its
  // `+`. So inner separators are present, but `A` taken alone from `A + B` would keep a dangling
  // one.
  if (!bounds.empty()) bounds.pairs.back().sep = Punct{};
  return bounds;
}

const BoundLifetimes* own_binder(const TypeParamBound& bound) {
  const auto* trait = node_as<TraitBound>(&bound);
  return trait ? trait->binder : nullptr;
}

// The bound must be a TraitBound, because the cast is unchecked; callers pass only bounds for
// which own_binder is not null. Clearing the binder on a copy leaves the original's in place,
// which they still read afterwards.
TypeParamBound* without_own_binder(const TypeParamBound& bound, Arena& arena) {
  auto* copy = arena.make<TraitBound>(static_cast<const TraitBound&>(bound));
  copy->binder = nullptr;
  return copy;
}

Type* single_ident_type(const Ident& ident, Arena& arena) {
  auto* type = make_node<TypePath>(arena);
  Scratch<Punctuated<PathSegment>::Pair> segments;
  segments.push_back({PathSegment{ident, nullptr}, Punct{}});
  type->path.segments.pairs = List<Punctuated<PathSegment>::Pair>::copy_of(arena, segments);
  return type;
}

// The binder is not set here; bound_predicate adds one where the part needs it.
WherePredicate* plain_predicate(Type* bounded, const Punct& colon, Punctuated<TypeParamBound*> bounds, Arena& arena) {
  auto* predicate = make_node<TypePredicate>(arena);
  predicate->bounded = bounded;
  predicate->colon = colon;
  predicate->bounds = bounds;
  return predicate;
}

// A path type that is exactly one identifier; a macro's invisible group
// around it reads as the identifier itself.
const Ident* exact_ident(const Type& type) {
  if (const auto* group = node_as<TypeGroup>(&type)) return exact_ident(*group->elem);
  const auto* path = node_as<TypePath>(&type);
  // `T` passes, while `::T`, `T::Item`, `<T as Tr>::Item` and, by the check below, `Vec<T>` give
  // nullptr.
  if (!path || path->qself || path->path.leading_colon.present() || path->path.segments.size() != 1) return nullptr;
  const PathSegment& segment = path->path.segments[0];
  return segment.args ? nullptr : &segment.ident;
}

bool same_ident(const Ident& a, const Ident& b) { return a.text == b.text && a.raw == b.raw; }

bool relaxes_sized(const Punctuated<TypeParamBound*>& bounds) {
  for (uint32_t i = 0; i < bounds.size(); ++i) {
    const auto* trait = node_as<TraitBound>(bounds[i]);
    // Only the last path segment is compared, so `?Sized` and `?core::marker::Sized` both count.
    if (trait && trait->modifier.op == "?" && trait->path && !trait->path->segments.empty() &&
        trait->path->segments[trait->path->segments.size() - 1].ident.text == "Sized")
      return true;
  }
  return false;
}

// Rust accepts `?Sized` both in the parameter list and in a where clause on the bare parameter, so
// both places are searched.
bool declared_unsized(const Generics& generics, const TypeParam& param) {
  if (relaxes_sized(param.bounds)) return true;
  if (!generics.where_clause) return false;
  for (const auto& pair : generics.where_clause->predicates.pairs) {
    const auto* predicate = node_as<TypePredicate>(pair.value);
    if (!predicate || !relaxes_sized(predicate->bounds)) continue;
    const Ident* bounded = exact_ident(*predicate->bounded);
    if (bounded && same_ident(*bounded, param.ident)) return true;
  }
  return false;
}

// `Name<'x, T, N>`: what `Self` stands for in the item's where clause.
Type* item_type(const DeriveInput& input, const Lifetime& lifetime, Arena& arena) {
  using ArgPair = Punctuated<GenericArg*>::Pair;
  Scratch<ArgPair> args;
  auto* lifetime_arg = make_node<LifetimeArg>(arena);
  lifetime_arg->lifetime = lifetime;
  args.push_back({lifetime_arg, call_site_punct(",")});
  for (const auto& pair : input.generics.params.pairs) {
    const auto* type = node_as<TypeParam>(pair.value);
    const auto* constant = node_as<ConstParam>(pair.value);
    // The item's lifetime parameter is skipped, as `lifetime` already stands first in the list. A
    // const parameter can go in as a type because a lone identifier is written the same way for
    // both.
    if (!type && !constant) continue;
    auto* arg = make_node<TypeArg>(arena);
    arg->type = single_ident_type(type ? type->ident : constant->ident, arena);
    args.push_back({arg, call_site_punct(",")});
  }
  // The list holds at least the lifetime, so back() is valid even for an item without type or
  // const parameters.
  args.back().sep = Punct{};
  auto* angle = make_node<AngleBracketedArgs>(arena);
  angle->lt = call_site_punct("<");
  angle->args.pairs = List<ArgPair>::copy_of(arena, args);
  angle->gt = call_site_punct(">");
  auto* out = static_cast<TypePath*>(single_ident_type(input.ident, arena));
  // single_ident_type builds a TypePath with exactly one segment, which makes both the cast and
  // index 0 valid.
  out->path.segments.pairs[0].value.args = angle;
  return out;
}

bool is_self(const Type& type) {
  const Ident* ident = exact_ident(type);
  return ident && ident->is("Self");
}

}  // namespace

Punctuated<TypeParamBound*> output_bounds(const Punctuated<TypeParamBound*>& bounds, Arena& arena) {
  BinderRenaming copy(arena);
  Scratch<BoundPair> pairs;
  // Separators are kept as written, a trailing `+` included. A binder's new name is dropped when
  // its bound is done, so one copier serves the whole list.
  for (uint32_t i = 0; i < bounds.size(); ++i) pairs.push_back({copy.fold_bound(*bounds[i]), bounds.pairs[i].sep});
  Punctuated<TypeParamBound*> out;
  out.pairs = List<BoundPair>::copy_of(arena, pairs);
  return out;
}

// The result is either `type` itself or a copy in the arena, so it must not outlive either of
// them.
const Type& without_shadowing_binders(const Type& type, Arena& arena) {
  // Only a binder declaring `'a` changes the copy; a type without one is
  // used as it is.
  LifetimeNames names;
  names.visit_type(type);
  bool uses_impl_lifetime = false;
  for (tether::StringView name : names.names) uses_impl_lifetime = uses_impl_lifetime || name == kImplLifetime;
  if (!uses_impl_lifetime) return type;
  BinderRenaming copy(arena);
  return *copy.fold_type(type);
}

bool LifetimeSplit::names_lifetime(const Type& type) const {
  // Each query needs a fresh visitor, because `found` is never reset.
  NamesLifetime names(lifetime_.ident.text);
  names.visit_type(type);
  return names.found;
}

bool LifetimeSplit::names_lifetime(const TypeParamBound& bound) const {
  NamesLifetime names(lifetime_.ident.text);
  names.visit_bound(bound);
  return names.found;
}

bool LifetimeSplit::names_lifetime(const TypePredicate& predicate) const {
  NamesLifetime names(lifetime_.ident.text);
  names.visit_where_predicate(predicate);
  return names.found;
}

// Sorts bounds three ways, keeping their order. For the lifetime `'x`, `A + B<'x> + for<'b> C<'x,
// 'b>` gives `A` as unnamed, `B<'x>` as named and the last as an own binder. A bound with a binder
// that does not name `'x` stays among the unnamed ones.
LifetimeSplit::Parts LifetimeSplit::split(const Punctuated<TypeParamBound*>& bounds) const {
  Parts parts;
  Scratch<BoundPair> unnamed;
  Scratch<BoundPair> named;
  for (uint32_t i = 0; i < bounds.size(); ++i) {
    TypeParamBound* bound = bounds[i];
    if (!names_lifetime(*bound)) {
      unnamed.push_back(bounds.pairs[i]);
    } else if (own_binder(*bound)) {
      parts.own_binders.push_back(bound);
    } else {
      named.push_back(bounds.pairs[i]);
    }
  }
  parts.unnamed = without_final_plus(unnamed, arena_);
  parts.named = without_final_plus(named, arena_);
  return parts;
}

// Returns the bounds that may stay on the parameter and writes the others to `out`: `T: Clone +
// B<'x>` keeps `Clone` and adds `for<'x> T: B<'x>`. If no bound names the lifetime, the list comes
// back as it was.
Punctuated<TypeParamBound*> LifetimeSplit::split_param(const TypeParam& param, Scratch<WherePredicate*>& out) {
  bool names = false;
  for (uint32_t i = 0; i < param.bounds.size(); ++i) names = names || names_lifetime(*param.bounds[i]);
  if (!names) return param.bounds;
  Parts parts = split(param.bounds);
  const Punctuated<TypeParamBound*> kept = parts.unnamed;
  // The caller gets these bounds as the result, so they are cleared here or write_parts would
  // write them a second time.
  parts.unnamed = {};
  write_parts(single_ident_type(param.ident, arena_), param.colon, parts, out);
  return kept;
}

void LifetimeSplit::split_predicate(TypePredicate& predicate, Scratch<WherePredicate*>& out) {
  if (!names_lifetime(predicate)) {
    // The predicate itself is stored, not a copy, so it has to live as long as `out` is used.
    out.push_back(&predicate);
  } else if (predicate.binder || names_lifetime(*predicate.bounded)) {
    bind_whole(predicate, out);
  } else {
    write_parts(predicate.bounded, predicate.colon, split(predicate.bounds), out);
  }
}

void LifetimeSplit::write_parts(Type* bounded, const Punct& colon, const Parts& parts, Scratch<WherePredicate*>& out) {
  if (!parts.unnamed.empty()) out.push_back(plain_predicate(bounded, colon, parts.unnamed, arena_));
  for (const TypeParamBound* bound : parts.own_binders) {
    // The lifetime goes first in the bound's own list: a binder on the
    // predicate as well would be nested quantification.
    Punctuated<TypeParamBound*> single;
    Scratch<BoundPair> pair;
    pair.push_back({without_own_binder(*bound, arena_), Punct{}});
    single.pairs = List<BoundPair>::copy_of(arena_, pair);
    auto* predicate = static_cast<TypePredicate*>(bound_predicate(own_binder(*bound), nullptr, bounded, colon, single));
    // The bound is read back from the predicate because bound_predicate may have replaced it with
    // a renamed copy. Moving the joined binder onto it turns `T: for<'b> F<'x, 'b>` into `T:
    // for<'x, 'b> F<'x, 'b>`.
    auto* trait = static_cast<TraitBound*>(predicate->bounds[0]);
    trait->binder = predicate->binder;
    predicate->binder = nullptr;
    out.push_back(predicate);
  }
  if (!parts.named.empty()) out.push_back(bound_predicate(nullptr, nullptr, bounded, colon, parts.named));
}

// Each bound with a binder of its own gets a separate predicate, since its list has to join the
// predicate's. `for<'c> &'x T: A<'c> + for<'b> B<'b>` becomes `for<'x, 'c> &'x T: A<'c>` and
// `for<'x, 'c, 'b> &'x T: B<'b>`. Unlike in split, this holds even if the bound itself does not
// name the lifetime.
void LifetimeSplit::bind_whole(const TypePredicate& predicate, Scratch<WherePredicate*>& out) {
  Scratch<BoundPair> rest;
  Scratch<TypeParamBound*> own;
  for (uint32_t i = 0; i < predicate.bounds.size(); ++i) {
    if (own_binder(*predicate.bounds[i])) {
      own.push_back(predicate.bounds[i]);
    } else {
      rest.push_back(predicate.bounds.pairs[i]);
    }
  }
  // A predicate without bounds, such as `&'x T:`, is still written once; the bare part is left out
  // only when all its bounds move to predicates of their own.
  if (!rest.empty() || own.empty())
    out.push_back(bound_predicate(predicate.binder, nullptr, predicate.bounded, predicate.colon,
                                  without_final_plus(rest, arena_)));
  for (const TypeParamBound* bound : own) {
    Scratch<BoundPair> single;
    single.push_back({without_own_binder(*bound, arena_), Punct{}});
    out.push_back(bound_predicate(predicate.binder, own_binder(*bound), predicate.bounded, predicate.colon,
                                  without_final_plus(single, arena_)));
  }
}

WherePredicate* LifetimeSplit::bound_predicate(const BoundLifetimes* first_list, const BoundLifetimes* second_list,
                                               Type* bounded, const Punct& colon, Punctuated<TypeParamBound*> bounds) {
  Lifetime declared = lifetime_;
  Type* bounded_out = bounded;
  if (lifetime_.ident.text == kImplLifetime) {
    // The impl's own `'a`: the binder declares a name unused in this part,
    // and the part's free `'a` follow it.
    LifetimeNames used;
    used.visit_type(*bounded);
    for (uint32_t i = 0; i < bounds.size(); ++i) used.visit_bound(*bounds[i]);
    // The lists' names count even where the part does not use them, because they share one binder
    // with the new name. From `for<'a0> &'a T: B<'a0>` the result is `for<'a1, 'a0> &'a1 T:
    // B<'a0>`.
    if (first_list) used.visit_bound_lifetimes(*first_list);
    if (second_list) used.visit_bound_lifetimes(*second_list);
    declared = Lifetime{Span::call_site(), Ident{unused_impl_lifetime_name(used.names, arena_), Span::call_site()}};
    RenameItemLifetime rename(arena_, declared);
    bounded_out = rename.fold_type(*bounded);
    Scratch<BoundPair> renamed;
    for (uint32_t i = 0; i < bounds.size(); ++i)
      renamed.push_back({rename.fold_bound(*bounds[i]), bounds.pairs[i].sep});
    bounds.pairs = List<BoundPair>::copy_of(arena_, renamed);
  }
  auto* predicate = static_cast<TypePredicate*>(plain_predicate(bounded_out, colon, bounds, arena_));
  predicate->binder = binder(declared, first_list, second_list);
  return predicate;
}

BoundLifetimes* LifetimeSplit::binder(const Lifetime& declared, const BoundLifetimes* first_list,
                                      const BoundLifetimes* second_list) {
  auto* out = arena_.make<BoundLifetimes>();
  // The tokens of a written `for<...>` are reused, the predicate's before the bound's, so they
  // keep their spans; without either list they are made at the call site.
  const BoundLifetimes* written = first_list ? first_list : second_list;
  if (written) {
    out->for_kw = written->for_kw;
    out->lt = written->lt;
    out->gt = written->gt;
  } else {
    out->for_kw = Ident{"for", Span::call_site()};
    out->lt = call_site_punct("<");
    out->gt = call_site_punct(">");
  }
  using ParamPair = Punctuated<GenericParam*>::Pair;
  Scratch<ParamPair> params;
  auto* lifetime = make_node<LifetimeParam>(arena_);
  lifetime->lifetime = declared;
  params.push_back({lifetime, Punct{}});
  if (first_list) params.append(first_list->params.pairs.data, first_list->params.size());
  if (second_list) params.append(second_list->params.pairs.data, second_list->params.size());
  // Joining the lists leaves gaps where one ends without a comma, first of all after the new
  // lifetime. The last parameter is not touched, so a trailing comma written there stays.
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    if (!params[i].sep.present()) params[i].sep = call_site_punct(",");
  }
  out->params.pairs = List<ParamPair>::copy_of(arena_, params);
  return out;
}

// Gives `T: Sized` for a struct whose last field is exactly a type parameter `T` declared
// `?Sized`, and nullptr where no such predicate is needed. Only the last field is looked at,
// because Rust requires the fields before it to be sized anyway.
WherePredicate* sized_tail_predicate(const DeriveInput& input, Arena& arena, Fault& fault) {
  if (input.data_kind != DataKind::Struct || input.fields.fields.empty()) return nullptr;
  const Punctuated<Field>& fields = input.fields.fields;
  const Ident* tail = exact_ident(*fields[fields.size() - 1].type);
  if (!tail) return nullptr;
  for (const auto& pair : input.generics.params.pairs) {
    const auto* param = node_as<TypeParam>(pair.value);
    if (!param || !same_ident(param->ident, *tail) || !declared_unsized(input.generics, *param)) continue;
    TokenStream written;
    // The identifier keeps the parameter's name, span and raw flag, so a parameter written `r#T`
    // appears as `r#T` in the predicate too.
    written.push(TokenTree::ident(param->ident.text, param->ident.span, param->ident.raw));
    TokenBuilder(written).quote<": Sized">();
    return parse_written_predicate(written, arena, fault);
  }
  return nullptr;
}

void where_predicates(const DeriveInput& input, const Lifetime* lifetime, Arena& arena, Scratch<WherePredicate*>& out) {
  const WhereClause* clause = input.generics.where_clause;
  if (!clause) return;
  BinderRenaming copy(arena);
  for (const auto& pair : clause->predicates.pairs) {
    // Predicates on lifetimes are not passed on, and the cast below relies on this skip.
    if (pair.value->kind == WherePredicateKind::Lifetime) continue;
    // The steps below change this copy and not the item's own predicate. Renaming comes first, so
    // that outside expressions an `'a` met by the split is the item's lifetime and not a binder's.
    auto* predicate = static_cast<TypePredicate*>(copy.fold_where_predicate(*pair.value));
    // Without a lifetime there is nothing to bind, so the copy goes out whole.
    if (!lifetime) {
      out.push_back(predicate);
      continue;
    }
    // In the impl `Self` is the item at `'static`; the item meant it at its
    // own lifetime, which the predicate then names.
    if (is_self(*predicate->bounded)) predicate->bounded = item_type(input, *lifetime, arena);
    LifetimeSplit(*lifetime, arena).split_predicate(*predicate, out);
  }
}

}  // namespace tether
