/*
 * Copies types and expressions into an arena and swaps their free lifetimes on the way.
 * replace_lifetime runs a ReplaceLifetime fold, whose overrides open a FreeLifetimes scope and
 * then hand the node to OutputCopy, which turns some invisible groups into parentheses and leaves
 * the rest to Fold. fold_lifetime judges a lifetime by the scopes open at that moment, so a scope
 * must be held while the children of its node are folded.
 */
#include "derive/lifetimes.h"

#include "derive/fault.h"
#include "syntax/parse.h"

namespace tether {

Lifetime static_lt() { return Lifetime{Span::call_site(), Ident{"static", Span::call_site(), false}}; }

Lifetime custom_lt(tether::StringView text, Fault& fault) {
  Lifetime lifetime;
  if (make_lifetime(text, Span::call_site(), lifetime)) return lifetime;
  fault.raise(Text("not a lifetime: ") + text);
  return static_lt();
}

namespace {

Delim parentheses_of(const Delim& group) {
  Delim paren = group;
  paren.delimiter = Delimiter::Parenthesis;
  paren.present = true;
  return paren;
}

// One bound with a trailing separator counts too: `dyn A +` has size 1, but its first pair holds
// the `+`. A type of any other kind leaves `bounds` null and gives false.
bool joins_bounds(const Type& node) {
  const Punctuated<TypeParamBound*>* bounds = nullptr;
  if (const auto* object = node_as<TypeTraitObject>(&node)) bounds = &object->bounds;
  if (const auto* impl = node_as<TypeImplTrait>(&node)) bounds = &impl->bounds;
  return bounds && !bounds->empty() && (bounds->size() > 1 || bounds->pairs[0].sep.present());
}

}  // namespace

Type* OutputCopy::fold_type(const Type& node) {
  const auto* group = node_as<TypeGroup>(&node);
  if (!group || !joins_bounds(*group->elem)) return Fold::fold_type(node);
  auto* paren = make_node<TypeParen>(arena());
  paren->paren = parentheses_of(group->group);
  // This call is virtual, so under ReplaceLifetime the inner type still gets its binder scope and
  // its bare-object count. Fold::fold_type would skip both for that node.
  paren->elem = fold_type(*group->elem);
  return paren;
}

// The parser marked the groups that read otherwise (Expr::loose_groups);
// the group of a const argument's whole value is never one of them:
// parentheses would make it no const argument.
Expr* OutputCopy::fold_expr(const Expr& node) { return rebuild_expr(node, true); }

// Cuts the shared stack back to its length at construction, so scopes must end in the reverse
// order of their opening, as locals do.
FreeLifetimes::Scope::~Scope() {
  while (owner_.bound_.size() > bound_count_) owner_.bound_.pop_back();
  owner_.expression_depth_ = expression_depth_;
}

FreeLifetimes::Scope::Scope(FreeLifetimes& owner, const BoundLifetimes* binder, bool expression)
    : owner_(owner), bound_count_(owner.bound_.size()), expression_depth_(owner.expression_depth_) {
  if (expression) ++owner.expression_depth_;
  if (!binder) return;
  for (uint32_t i = 0; i < binder->params.size(); ++i) {
    if (const auto* param = node_as<LifetimeParam>(binder->params[i]))
      owner.bound_.push_back(param->lifetime.ident.text);
  }
}

FreeLifetimes::Scope FreeLifetimes::binder_of(const Type& node) {
  const auto* bare_fn = node_as<TypeBareFn>(&node);
  return Scope(*this, bare_fn ? bare_fn->binder : nullptr, false);
}

FreeLifetimes::Scope FreeLifetimes::binder_of(const TypeParamBound& node) {
  const auto* trait = node_as<TraitBound>(&node);
  return Scope(*this, trait ? trait->binder : nullptr, false);
}

FreeLifetimes::Scope FreeLifetimes::expression() { return Scope(*this, nullptr, true); }

// In `for<'b> fn(&'b u8, &'a u8)` the binder has put `b` on the stack, so `'b` is bound and `'a`
// is free. `'static` counts as free here.
bool FreeLifetimes::is_free(const Lifetime& lifetime) const {
  if (!lifetime.present() || expression_depth_ > 0 || lifetime.ident.text == "_") return false;
  for (tether::StringView name : bound_) {
    if (name == lifetime.ident.text) return false;
  }
  return true;
}

Type* ReplaceLifetime::fold_type(const Type& node) {
  const auto scope = free_.binder_of(node);
  const auto* object = node_as<TypeTraitObject>(&node);
  if (!object || object->dyn_kw.present()) return OutputCopy::fold_type(node);
  // A counter rather than a flag, because bare objects can nest. A `dyn` object inside a bare one
  // leaves it raised.
  ++bare_object_depth_;
  Type* out = OutputCopy::fold_type(node);
  --bare_object_depth_;
  return out;
}

TypeParamBound* ReplaceLifetime::fold_bound(const TypeParamBound& node) {
  const auto scope = free_.binder_of(node);
  return OutputCopy::fold_bound(node);
}

Expr* ReplaceLifetime::fold_expr(const Expr& node) {
  const auto scope = free_.expression();
  return OutputCopy::fold_expr(node);
}

// An absent lifetime (a reference written without one) stays absent.
Lifetime ReplaceLifetime::fold_lifetime(Lifetime node) {
  if (!free_.is_free(node)) return node;
  Lifetime out = replacement_;
  if (bare_object_depth_ > 0) {
    out.apostrophe = node.apostrophe;
    out.ident.span = node.ident.span;
  }
  return out;
}

Type* replace_lifetime(const Type& type, Lifetime lifetime, Arena& arena) {
  ReplaceLifetime replace(arena, lifetime);
  return replace.fold_type(type);
}

}  // namespace tether
