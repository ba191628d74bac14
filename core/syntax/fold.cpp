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

// Folds one node into a copy, dispatching back through the hooks.
class Rebuild {
 public:
  Rebuild(Fold& f, Arena& arena) : f_(f), arena_(arena) {}

  Type* of(const Type& t) {
    switch (t.kind) {
#define TETHER_FOLD_TYPE(kind, node_type) \
  case TypeKind::kind: return node(static_cast<const node_type&>(t));
      TETHER_TYPE_KINDS(TETHER_FOLD_TYPE)
#undef TETHER_FOLD_TYPE
    }
    return nullptr;
  }

  PathArgs* of(const PathArgs& a) {
    switch (a.kind) {
#define TETHER_FOLD_PATH_ARGS(kind, node_type) \
  case PathArgsKind::kind: return node(static_cast<const node_type&>(a));
      TETHER_PATH_ARGS_KINDS(TETHER_FOLD_PATH_ARGS)
#undef TETHER_FOLD_PATH_ARGS
    }
    return nullptr;
  }

  GenericArg* of(const GenericArg& a) {
    switch (a.kind) {
#define TETHER_FOLD_ARG(kind, node_type) \
  case GenericArgKind::kind: return node(static_cast<const node_type&>(a));
      TETHER_GENERIC_ARG_KINDS(TETHER_FOLD_ARG)
#undef TETHER_FOLD_ARG
    }
    return nullptr;
  }

  TypeParamBound* of(const TypeParamBound& b) {
    switch (b.kind) {
#define TETHER_FOLD_BOUND(kind, node_type) \
  case BoundKind::kind: return node(static_cast<const node_type&>(b));
      TETHER_BOUND_KINDS(TETHER_FOLD_BOUND)
#undef TETHER_FOLD_BOUND
    }
    return nullptr;
  }

  GenericParam* of(const GenericParam& p) {
    switch (p.kind) {
#define TETHER_FOLD_PARAM(kind, node_type) \
  case GenericParamKind::kind: return node(static_cast<const node_type&>(p));
      TETHER_GENERIC_PARAM_KINDS(TETHER_FOLD_PARAM)
#undef TETHER_FOLD_PARAM
    }
    return nullptr;
  }

  WherePredicate* of(const WherePredicate& p) {
    switch (p.kind) {
#define TETHER_FOLD_PREDICATE(kind, node_type) \
  case WherePredicateKind::kind: return node(static_cast<const node_type&>(p));
      TETHER_WHERE_PREDICATE_KINDS(TETHER_FOLD_PREDICATE)
#undef TETHER_FOLD_PREDICATE
    }
    return nullptr;
  }

 private:
  template <class N>
  N* copy(const N& node) {
    return arena_.make<N>(node);
  }
  Type* type(const Type* t) { return t ? f_.fold_type(*t) : nullptr; }
  Punctuated<Lifetime> lifetimes(const Punctuated<Lifetime>& list) {
    return map(arena_, list, [&](const Lifetime& l) { return f_.fold_lifetime(l); });
  }
  Punctuated<TypeParamBound*> bounds(const Punctuated<TypeParamBound*>& list) {
    return map(arena_, list, [&](const TypeParamBound* b) { return f_.fold_bound(*b); });
  }

  Type* node(const TypePath& t) { return f_.fold_type_path(t); }
  Type* node(const TypeReference& t) {
    auto* out = copy(t);
    if (t.lifetime.present()) out->lifetime = f_.fold_lifetime(t.lifetime);
    out->elem = f_.fold_type(*t.elem);
    return out;
  }
  Type* node(const TypePtr& t) {
    auto* out = copy(t);
    out->elem = f_.fold_type(*t.elem);
    return out;
  }
  Type* node(const TypeSlice& t) {
    auto* out = copy(t);
    out->elem = f_.fold_type(*t.elem);
    return out;
  }
  Type* node(const TypeArray& t) {
    auto* out = copy(t);
    out->elem = f_.fold_type(*t.elem);
    out->len = f_.fold_expr(*t.len);
    return out;
  }
  Type* node(const TypeTuple& t) {
    auto* out = copy(t);
    out->elems = map(arena_, t.elems, [&](const Type* e) { return f_.fold_type(*e); });
    return out;
  }
  Type* node(const TypeParen& t) {
    auto* out = copy(t);
    out->elem = f_.fold_type(*t.elem);
    return out;
  }
  Type* node(const TypeNever& t) { return copy(t); }
  Type* node(const TypeInfer& t) { return copy(t); }
  Type* node(const TypeBareFn& t);
  Type* node(const TypeTraitObject& t) {
    auto* out = copy(t);
    out->bounds = bounds(t.bounds);
    return out;
  }
  Type* node(const TypeImplTrait& t) {
    auto* out = copy(t);
    out->bounds = bounds(t.bounds);
    return out;
  }
  Type* node(const TypeMacro& t) {
    auto* out = copy(t);
    out->mac = f_.fold_macro(t.mac);
    return out;
  }
  Type* node(const TypeGroup& t) {
    auto* out = copy(t);
    out->elem = f_.fold_type(*t.elem);
    return out;
  }

  PathArgs* node(const AngleBracketedArgs& a) { return f_.fold_angle_bracketed_args(a); }
  PathArgs* node(const ParenthesizedArgs& a) {
    auto* out = copy(a);
    out->inputs = map(arena_, a.inputs, [&](const Type* t) { return f_.fold_type(*t); });
    out->output.type = type(a.output.type);
    return out;
  }

  GenericArg* node(const LifetimeArg& a) {
    auto* out = copy(a);
    out->lifetime = f_.fold_lifetime(a.lifetime);
    return out;
  }
  GenericArg* node(const TypeArg& a) {
    auto* out = copy(a);
    out->type = f_.fold_type(*a.type);
    return out;
  }
  GenericArg* node(const ConstArg& a) {
    auto* out = copy(a);
    out->expr = f_.fold_expr(*a.expr);
    return out;
  }
  GenericArg* node(const AssocType& a) {
    auto* out = copy(a);
    fold_assoc_name(*out);
    out->type = f_.fold_type(*a.type);
    return out;
  }
  GenericArg* node(const AssocConst& a) {
    auto* out = copy(a);
    fold_assoc_name(*out);
    out->expr = f_.fold_expr(*a.expr);
    return out;
  }
  GenericArg* node(const Constraint& a) {
    auto* out = copy(a);
    fold_assoc_name(*out);
    out->bounds = bounds(a.bounds);
    return out;
  }
  template <class N>
  void fold_assoc_name(N& arg) {
    arg.ident = f_.fold_ident(arg.ident);
    if (arg.generics) arg.generics = f_.fold_angle_bracketed_args(*arg.generics);
  }

  TypeParamBound* node(const TraitBound& b) {
    auto* out = copy(b);
    if (b.binder) out->binder = f_.fold_bound_lifetimes(*b.binder);
    out->path = arena_.make<Path>(f_.fold_path(*b.path));
    return out;
  }
  TypeParamBound* node(const LifetimeBound& b) {
    auto* out = copy(b);
    out->lifetime = f_.fold_lifetime(b.lifetime);
    return out;
  }
  TypeParamBound* node(const PreciseCapture& b) {
    auto* out = copy(b);
    out->params = map(arena_, b.params, [&](CapturedParam param) {
      if (param.lifetime.present()) param.lifetime = f_.fold_lifetime(param.lifetime);
      else param.ident = f_.fold_ident(param.ident);
      return param;
    });
    return out;
  }

  GenericParam* node(const LifetimeParam& p) {
    auto* out = copy(p);
    out->attrs = copy_attrs(arena_, p.attrs);
    out->lifetime = f_.fold_lifetime(p.lifetime);
    out->bounds = lifetimes(p.bounds);
    return out;
  }
  GenericParam* node(const TypeParam& p) {
    auto* out = copy(p);
    out->attrs = copy_attrs(arena_, p.attrs);
    out->ident = f_.fold_ident(p.ident);
    out->bounds = bounds(p.bounds);
    out->default_type = type(p.default_type);
    return out;
  }
  GenericParam* node(const ConstParam& p) {
    auto* out = copy(p);
    out->attrs = copy_attrs(arena_, p.attrs);
    out->ident = f_.fold_ident(p.ident);
    out->type = f_.fold_type(*p.type);
    out->default_value = p.default_value ? f_.fold_expr(*p.default_value) : nullptr;
    return out;
  }

  WherePredicate* node(const LifetimePredicate& p) {
    auto* out = copy(p);
    out->lifetime = f_.fold_lifetime(p.lifetime);
    out->bounds = lifetimes(p.bounds);
    return out;
  }
  WherePredicate* node(const TypePredicate& p) {
    auto* out = copy(p);
    if (p.binder) out->binder = f_.fold_bound_lifetimes(*p.binder);
    out->bounded = f_.fold_type(*p.bounded);
    out->bounds = bounds(p.bounds);
    return out;
  }

  Fold& f_;
  Arena& arena_;
};

Type* Rebuild::node(const TypeBareFn& t) {
  auto* out = copy(t);
  if (t.binder) out->binder = f_.fold_bound_lifetimes(*t.binder);
  out->inputs = map(arena_, t.inputs, [&](BareFnArg arg) {
    arg.attrs = copy_attrs(arena_, arg.attrs);
    if (arg.name.present()) arg.name = f_.fold_ident(arg.name);
    arg.type = f_.fold_type(*arg.type);
    return arg;
  });
  if (t.variadic) {
    out->variadic = arena_.make<BareVariadic>(*t.variadic);
    out->variadic->attrs = copy_attrs(arena_, t.variadic->attrs);
    if (t.variadic->name.present()) out->variadic->name = f_.fold_ident(t.variadic->name);
  }
  out->output.type = type(t.output.type);
  return out;
}

}  // namespace

Type* Fold::fold_type(const Type& node) { return Rebuild(*this, arena()).of(node); }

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
  out.args = node.args ? fold_path_args(*node.args) : nullptr;
  return out;
}

PathArgs* Fold::fold_path_args(const PathArgs& node) { return Rebuild(*this, arena()).of(node); }

GenericArg* Fold::fold_generic_arg(const GenericArg& node) { return Rebuild(*this, arena()).of(node); }

AngleBracketedArgs* Fold::fold_angle_bracketed_args(const AngleBracketedArgs& node) {
  auto* out = arena().make<AngleBracketedArgs>(node);
  out->args = map(arena(), node.args, [&](const GenericArg* arg) { return fold_generic_arg(*arg); });
  return out;
}

TypeParamBound* Fold::fold_bound(const TypeParamBound& node) { return Rebuild(*this, arena()).of(node); }

BoundLifetimes* Fold::fold_bound_lifetimes(const BoundLifetimes& node) {
  auto* out = arena().make<BoundLifetimes>(node);
  out->params = map(arena(), node.params, [&](const GenericParam* p) { return fold_generic_param(*p); });
  return out;
}

GenericParam* Fold::fold_generic_param(const GenericParam& node) { return Rebuild(*this, arena()).of(node); }

WherePredicate* Fold::fold_where_predicate(const WherePredicate& node) { return Rebuild(*this, arena()).of(node); }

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
