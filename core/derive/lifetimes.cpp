#include "derive/lifetimes.h"

#include "derive/fault.h"
#include "syntax/grammar.h"
#include "syntax/parse.h"

namespace tether {

Lifetime static_lt() { return Lifetime{Span::call_site(), Ident{"static", Span::call_site(), false}}; }

Lifetime custom_lt(std::string_view text, Fault& fault) {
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
  paren->elem = fold_type(*group->elem);
  return paren;
}

Expr* OutputCopy::fold_expr(const Expr& node) {
  const auto* group = node_as<ExprGroup>(&node);
  if (!group || stands_alone(*group->expr)) return Fold::fold_expr(node);
  auto* paren = make_node<ExprParen>(arena());
  paren->attrs = group->attrs;
  paren->paren = parentheses_of(group->group);
  paren->expr = fold_expr(*group->expr);
  return paren;
}

namespace {

// A const argument holds a literal, a negative literal, a path or a block,
// with nothing around it to read otherwise; parentheses would make it no
// const argument, so its group stays.
template <class Arg>
GenericArg* keep_const_group(OutputCopy& fold, const Arg& node, Arena& arena) {
  const auto* group = node_as<ExprGroup>(node.expr);
  if (!group) return fold.Fold::fold_generic_arg(node);
  Arg contents = node;
  contents.expr = group->expr;
  auto* out = static_cast<Arg*>(fold.Fold::fold_generic_arg(contents));
  auto* kept = arena.make<ExprGroup>(*group);
  kept->expr = out->expr;
  out->expr = kept;
  return out;
}

}  // namespace

GenericArg* OutputCopy::fold_generic_arg(const GenericArg& node) {
  if (const auto* arg = node_as<ConstArg>(&node)) return keep_const_group(*this, *arg, arena());
  if (const auto* arg = node_as<AssocConst>(&node)) return keep_const_group(*this, *arg, arena());
  return Fold::fold_generic_arg(node);
}

Punctuated<TypeParamBound*> output_copy(const Punctuated<TypeParamBound*>& bounds, Arena& arena) {
  OutputCopy copy(arena);
  Punctuated<TypeParamBound*> out;
  out.pairs.size = bounds.size();
  out.pairs.data = arena.make_array<Punctuated<TypeParamBound*>::Pair>(bounds.size());
  for (uint32_t i = 0; i < bounds.size(); ++i) out.pairs[i] = {copy.fold_bound(*bounds[i]), bounds.pairs[i].sep};
  return out;
}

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

bool FreeLifetimes::is_free(const Lifetime& lifetime) const {
  if (!lifetime.present() || expression_depth_ > 0 || lifetime.ident.text == "_") return false;
  for (std::string_view name : bound_) {
    if (name == lifetime.ident.text) return false;
  }
  return true;
}

Type* ReplaceLifetime::fold_type(const Type& node) {
  const auto scope = free_.binder_of(node);
  const auto* object = node_as<TypeTraitObject>(&node);
  if (!object || object->dyn_kw.present()) return OutputCopy::fold_type(node);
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
