// The rewriting traversal over generics, types and paths.
#include "syntax/fold.h"

namespace tether {

namespace {

// A copy of the list in `arena`, each element mapped by `f`, in order.
template <class T, class F>
Punctuated<T> map(Arena& arena, const Punctuated<T>& list, F&& f) {
  Punctuated<T> out;
  out.pairs.size = list.pairs.size;
  out.pairs.data = arena.make_array<typename Punctuated<T>::Pair>(list.pairs.size);
  for (uint32_t i = 0; i < list.pairs.size; ++i) {
    out.pairs[i].value = f(list.pairs[i].value);
    out.pairs[i].sep = list.pairs[i].sep;
  }
  return out;
}

template <class N>
N* copy(Arena& arena, const Type& node) {
  N* out = make_node<N>(arena);
  *out = static_cast<const N&>(node);
  return out;
}

// Attribute paths never carry arguments, so copying their segments is deep.
List<Attribute> copy_attrs(Arena& arena, List<Attribute> attrs) {
  List<Attribute> out;
  out.size = attrs.size;
  out.data = arena.make_array<Attribute>(attrs.size);
  for (uint32_t i = 0; i < attrs.size; ++i) {
    out[i] = attrs[i];
    if (!attrs[i].path) continue;
    Path* path = arena.make<Path>(*attrs[i].path);
    path->segments = map(arena, path->segments, [](const PathSegment& s) { return s; });
    out[i].path = path;
  }
  return out;
}

}  // namespace

Type* Fold::fold_type(const Type& node) {
  Arena& a = arena();
  switch (node.kind) {
    case TypeKind::Path: return fold_type_path(static_cast<const TypePath&>(node));
    case TypeKind::Reference: {
      auto* t = copy<TypeReference>(a, node);
      if (t->lifetime.present()) t->lifetime = fold_lifetime(t->lifetime);
      t->elem = fold_type(*t->elem);
      return t;
    }
    case TypeKind::Ptr: {
      auto* t = copy<TypePtr>(a, node);
      t->elem = fold_type(*t->elem);
      return t;
    }
    case TypeKind::Slice: {
      auto* t = copy<TypeSlice>(a, node);
      t->elem = fold_type(*t->elem);
      return t;
    }
    case TypeKind::Array: {
      auto* t = copy<TypeArray>(a, node);
      t->elem = fold_type(*t->elem);
      t->len = fold_expr(*t->len);
      return t;
    }
    case TypeKind::Tuple: {
      auto* t = copy<TypeTuple>(a, node);
      t->elems = map(a, t->elems, [&](const Type* e) { return fold_type(*e); });
      return t;
    }
    case TypeKind::Paren: {
      auto* t = copy<TypeParen>(a, node);
      t->elem = fold_type(*t->elem);
      return t;
    }
    case TypeKind::Group: {
      auto* t = copy<TypeGroup>(a, node);
      t->elem = fold_type(*t->elem);
      return t;
    }
    case TypeKind::Never: return copy<TypeNever>(a, node);
    case TypeKind::Infer: return copy<TypeInfer>(a, node);
    case TypeKind::BareFn: {
      auto* t = copy<TypeBareFn>(a, node);
      if (t->binder) t->binder = fold_bound_lifetimes(*t->binder);
      t->inputs = map(a, t->inputs, [&](BareFnArg arg) {
        arg.attrs = copy_attrs(a, arg.attrs);
        if (arg.name.present()) arg.name = fold_ident(arg.name);
        arg.type = fold_type(*arg.type);
        return arg;
      });
      if (t->variadic) {
        t->variadic = a.make<BareVariadic>(*t->variadic);
        t->variadic->attrs = copy_attrs(a, t->variadic->attrs);
        if (t->variadic->name.present()) t->variadic->name = fold_ident(t->variadic->name);
      }
      t->output.type = fold_opt(t->output.type);
      return t;
    }
    case TypeKind::TraitObject: {
      auto* t = copy<TypeTraitObject>(a, node);
      t->bounds = map(a, t->bounds, [&](const TypeParamBound* b) { return fold_bound(*b); });
      return t;
    }
    case TypeKind::ImplTrait: {
      auto* t = copy<TypeImplTrait>(a, node);
      t->bounds = map(a, t->bounds, [&](const TypeParamBound* b) { return fold_bound(*b); });
      return t;
    }
    case TypeKind::Macro: {
      auto* t = copy<TypeMacro>(a, node);
      t->mac = fold_macro(t->mac);
      return t;
    }
    case TypeKind::Verbatim: return copy<TypeVerbatim>(a, node);
  }
  return nullptr;
}

TypePath* Fold::fold_type_path(const TypePath& node) {
  auto* t = make_node<TypePath>(arena());
  if (node.qself) t->qself = fold_qself(*node.qself);
  t->path = fold_path(node.path);
  return t;
}

QSelf* Fold::fold_qself(const QSelf& node) {
  auto* q = arena().make<QSelf>(node);
  q->self_type = fold_type(*node.self_type);
  if (node.trait_path) q->trait_path = arena().make<Path>(fold_path(*node.trait_path));
  return q;
}

Path Fold::fold_path(const Path& node) {
  Path out;
  out.leading_colon = node.leading_colon;
  out.segments = map(arena(), node.segments, [&](const PathSegment& s) { return fold_path_segment(s); });
  return out;
}

PathSegment Fold::fold_path_segment(const PathSegment& node) {
  PathSegment out;
  out.ident = fold_ident(node.ident);
  out.args = fold_path_args(node.args);
  return out;
}

PathArgs Fold::fold_path_args(const PathArgs& node) {
  PathArgs out;
  out.kind = node.kind;
  if (node.angle) out.angle = fold_angle_bracketed_args(*node.angle);
  if (node.paren) {
    out.paren = arena().make<ParenthesizedArgs>(*node.paren);
    out.paren->inputs = map(arena(), node.paren->inputs, [&](const Type* t) { return fold_type(*t); });
    out.paren->output.type = fold_opt(node.paren->output.type);
  }
  return out;
}

GenericArg Fold::fold_generic_arg(const GenericArg& node) {
  GenericArg out = node;
  switch (node.kind) {
    case GenericArgKind::Lifetime: out.lifetime = fold_lifetime(node.lifetime); return out;
    case GenericArgKind::Type: out.type = fold_type(*node.type); return out;
    case GenericArgKind::Const: out.expr = fold_expr(*node.expr); return out;
    case GenericArgKind::AssocType:
    case GenericArgKind::AssocConst:
    case GenericArgKind::Constraint: break;
  }
  out.ident = fold_ident(node.ident);
  if (node.generics) out.generics = fold_angle_bracketed_args(*node.generics);
  out.type = fold_opt(node.type);
  out.expr = fold_opt(node.expr);
  out.bounds = map(arena(), node.bounds, [&](const TypeParamBound* b) { return fold_bound(*b); });
  return out;
}

AngleBracketedArgs* Fold::fold_angle_bracketed_args(const AngleBracketedArgs& node) {
  auto* out = arena().make<AngleBracketedArgs>(node);
  out->args = map(arena(), node.args, [&](const GenericArg& arg) { return fold_generic_arg(arg); });
  return out;
}

TypeParamBound* Fold::fold_bound(const TypeParamBound& node) {
  auto* out = arena().make<TypeParamBound>(node);
  switch (node.kind) {
    case BoundKind::Trait:
      out->trait = arena().make<TraitBound>(*node.trait);
      if (node.trait->binder) out->trait->binder = fold_bound_lifetimes(*node.trait->binder);
      out->trait->path = arena().make<Path>(fold_path(*node.trait->path));
      break;
    case BoundKind::Lifetime: out->lifetime = fold_lifetime(node.lifetime); break;
    case BoundKind::PreciseCapture:
      out->capture = arena().make<PreciseCapture>(*node.capture);
      out->capture->params = map(arena(), node.capture->params, [&](CapturedParam param) {
        if (param.lifetime.present()) param.lifetime = fold_lifetime(param.lifetime);
        else param.ident = fold_ident(param.ident);
        return param;
      });
      break;
    case BoundKind::Verbatim: break;
  }
  return out;
}

BoundLifetimes* Fold::fold_bound_lifetimes(const BoundLifetimes& node) {
  auto* out = arena().make<BoundLifetimes>(node);
  out->params = map(arena(), node.params, [&](const GenericParam* p) { return fold_generic_param(*p); });
  return out;
}

GenericParam* Fold::fold_generic_param(const GenericParam& node) {
  Arena& a = arena();
  auto* out = a.make<GenericParam>(node);
  auto lifetimes = [&](const Lifetime& l) { return fold_lifetime(l); };
  auto bounds = [&](const TypeParamBound* b) { return fold_bound(*b); };
  switch (node.kind) {
    case GenericParamKind::Lifetime:
      out->lifetime = a.make<LifetimeParam>(*node.lifetime);
      out->lifetime->attrs = copy_attrs(a, node.lifetime->attrs);
      out->lifetime->lifetime = fold_lifetime(node.lifetime->lifetime);
      out->lifetime->bounds = map(a, node.lifetime->bounds, lifetimes);
      break;
    case GenericParamKind::Type:
      out->type = a.make<TypeParam>(*node.type);
      out->type->attrs = copy_attrs(a, node.type->attrs);
      out->type->ident = fold_ident(node.type->ident);
      out->type->bounds = map(a, node.type->bounds, bounds);
      out->type->default_type = fold_opt(node.type->default_type);
      break;
    case GenericParamKind::Const:
      out->konst = a.make<ConstParam>(*node.konst);
      out->konst->attrs = copy_attrs(a, node.konst->attrs);
      out->konst->ident = fold_ident(node.konst->ident);
      out->konst->type = fold_type(*node.konst->type);
      out->konst->default_value = fold_opt(node.konst->default_value);
      break;
  }
  return out;
}

WherePredicate* Fold::fold_where_predicate(const WherePredicate& node) {
  auto* out = arena().make<WherePredicate>(node);
  if (node.kind == WherePredicateKind::Lifetime) {
    out->lifetime = fold_lifetime(node.lifetime);
    out->lifetime_bounds = map(arena(), node.lifetime_bounds, [&](const Lifetime& l) { return fold_lifetime(l); });
    return out;
  }
  if (node.binder) out->binder = fold_bound_lifetimes(*node.binder);
  out->bounded = fold_type(*node.bounded);
  out->bounds = map(arena(), node.bounds, [&](const TypeParamBound* b) { return fold_bound(*b); });
  return out;
}

Lifetime Fold::fold_lifetime(Lifetime node) {
  node.ident = fold_ident(node.ident);
  return node;
}

Ident Fold::fold_ident(Ident node) { return node; }

Macro Fold::fold_macro(const Macro& node) {
  Macro out = node;
  if (node.path) out.path = arena().make<Path>(fold_path(*node.path));
  return out;
}

Type* deep_copy(const Type& type, Arena& arena) {
  Fold fold(arena);
  return fold.fold_type(type);
}

}  // namespace tether
