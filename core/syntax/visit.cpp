// The read-only traversal over items, generics, types and paths.
#include "syntax/visit.h"

namespace tether {

namespace {

template <class T, class F>
void each(const Punctuated<T>& list, F&& f) {
  for (const auto& pair : list.pairs) f(pair.value);
}

// Visits the children of one node, dispatching back through the hooks.
class Children {
 public:
  explicit Children(Visit& v) : v_(v) {}

  void of(const Type& t) {
    switch (t.kind) {
#define TETHER_VISIT_TYPE(kind, node_type) \
  case TypeKind::kind: return node(static_cast<const node_type&>(t));
      TETHER_TYPE_KINDS(TETHER_VISIT_TYPE)
#undef TETHER_VISIT_TYPE
    }
  }

  void of(const PathArgs& a) {
    switch (a.kind) {
#define TETHER_VISIT_PATH_ARGS(kind, node_type) \
  case PathArgsKind::kind: return node(static_cast<const node_type&>(a));
      TETHER_PATH_ARGS_KINDS(TETHER_VISIT_PATH_ARGS)
#undef TETHER_VISIT_PATH_ARGS
    }
  }

  void of(const GenericArg& a) {
    switch (a.kind) {
#define TETHER_VISIT_ARG(kind, node_type) \
  case GenericArgKind::kind: return node(static_cast<const node_type&>(a));
      TETHER_GENERIC_ARG_KINDS(TETHER_VISIT_ARG)
#undef TETHER_VISIT_ARG
    }
  }

  void of(const TypeParamBound& b) {
    switch (b.kind) {
#define TETHER_VISIT_BOUND(kind, node_type) \
  case BoundKind::kind: return node(static_cast<const node_type&>(b));
      TETHER_BOUND_KINDS(TETHER_VISIT_BOUND)
#undef TETHER_VISIT_BOUND
    }
  }

  void of(const GenericParam& p) {
    switch (p.kind) {
#define TETHER_VISIT_PARAM(kind, node_type) \
  case GenericParamKind::kind: return node(static_cast<const node_type&>(p));
      TETHER_GENERIC_PARAM_KINDS(TETHER_VISIT_PARAM)
#undef TETHER_VISIT_PARAM
    }
  }

  void of(const WherePredicate& p) {
    switch (p.kind) {
#define TETHER_VISIT_PREDICATE(kind, node_type) \
  case WherePredicateKind::kind: return node(static_cast<const node_type&>(p));
      TETHER_WHERE_PREDICATE_KINDS(TETHER_VISIT_PREDICATE)
#undef TETHER_VISIT_PREDICATE
    }
  }

 private:
  void node(const TypePath& t) { v_.visit_type_path(t); }
  void node(const TypeReference& t) {
    if (t.lifetime.present()) v_.visit_lifetime(t.lifetime);
    v_.visit_type(*t.elem);
  }
  void node(const TypePtr& t) { v_.visit_type(*t.elem); }
  void node(const TypeSlice& t) { v_.visit_type(*t.elem); }
  void node(const TypeArray& t) {
    v_.visit_type(*t.elem);
    v_.visit_expr(*t.len);
  }
  void node(const TypeTuple& t) { each(t.elems, [&](const Type* e) { v_.visit_type(*e); }); }
  void node(const TypeParen& t) { v_.visit_type(*t.elem); }
  void node(const TypeNever&) {}
  void node(const TypeInfer&) {}
  void node(const TypeBareFn& t) {
    if (t.binder) v_.visit_bound_lifetimes(*t.binder);
    each(t.inputs, [&](const BareFnArg& arg) {
      if (arg.name.present()) v_.visit_ident(arg.name);
      v_.visit_type(*arg.type);
    });
    if (t.variadic && t.variadic->name.present()) v_.visit_ident(t.variadic->name);
    if (t.output.type) v_.visit_type(*t.output.type);
  }
  void node(const TypeTraitObject& t) { bounds(t.bounds); }
  void node(const TypeImplTrait& t) { bounds(t.bounds); }
  void node(const TypeMacro& t) { v_.visit_macro(t.mac); }
  void node(const TypeGroup& t) { v_.visit_type(*t.elem); }

  void node(const AngleBracketedArgs& a) { v_.visit_angle_bracketed_args(a); }
  void node(const ParenthesizedArgs& a) {
    each(a.inputs, [&](const Type* t) { v_.visit_type(*t); });
    if (a.output.type) v_.visit_type(*a.output.type);
  }

  void node(const LifetimeArg& a) { v_.visit_lifetime(a.lifetime); }
  void node(const TypeArg& a) { v_.visit_type(*a.type); }
  void node(const ConstArg& a) { v_.visit_expr(*a.expr); }
  void node(const AssocType& a) {
    assoc_name(a.ident, a.generics);
    v_.visit_type(*a.type);
  }
  void node(const AssocConst& a) {
    assoc_name(a.ident, a.generics);
    v_.visit_expr(*a.expr);
  }
  void node(const Constraint& a) {
    assoc_name(a.ident, a.generics);
    bounds(a.bounds);
  }
  void assoc_name(const Ident& ident, const AngleBracketedArgs* generics) {
    v_.visit_ident(ident);
    if (generics) v_.visit_angle_bracketed_args(*generics);
  }

  void node(const TraitBound& b) {
    if (b.binder) v_.visit_bound_lifetimes(*b.binder);
    v_.visit_path(*b.path);
  }
  void node(const LifetimeBound& b) { v_.visit_lifetime(b.lifetime); }
  void node(const PreciseCapture& b) {
    each(b.params, [&](const CapturedParam& param) {
      if (param.lifetime.present()) v_.visit_lifetime(param.lifetime);
      else v_.visit_ident(param.ident);
    });
  }

  void node(const LifetimeParam& p) {
    v_.visit_lifetime(p.lifetime);
    lifetimes(p.bounds);
  }
  void node(const TypeParam& p) {
    v_.visit_ident(p.ident);
    bounds(p.bounds);
    if (p.default_type) v_.visit_type(*p.default_type);
  }
  void node(const ConstParam& p) {
    v_.visit_ident(p.ident);
    v_.visit_type(*p.type);
    if (p.default_value) v_.visit_expr(*p.default_value);
  }

  void node(const LifetimePredicate& p) {
    v_.visit_lifetime(p.lifetime);
    lifetimes(p.bounds);
  }
  void node(const TypePredicate& p) {
    if (p.binder) v_.visit_bound_lifetimes(*p.binder);
    v_.visit_type(*p.bounded);
    bounds(p.bounds);
  }

  void lifetimes(const Punctuated<Lifetime>& list) {
    each(list, [&](const Lifetime& l) { v_.visit_lifetime(l); });
  }
  void bounds(const Punctuated<TypeParamBound*>& list) {
    each(list, [&](const TypeParamBound* b) { v_.visit_bound(*b); });
  }

  Visit& v_;
};

}  // namespace

void Visit::visit_type(const Type& node) { Children(*this).of(node); }

void Visit::visit_type_path(const TypePath& node) {
  if (node.qself) visit_qself(*node.qself);
  visit_path(node.path);
}

void Visit::visit_qself(const QSelf& node) {
  visit_type(*node.self_type);
  if (node.trait_path) visit_path(*node.trait_path);
}

void Visit::visit_path(const Path& node) {
  each(node.segments, [&](const PathSegment& segment) { visit_path_segment(segment); });
}

void Visit::visit_path_segment(const PathSegment& node) {
  visit_ident(node.ident);
  if (node.args) visit_path_args(*node.args);
}

void Visit::visit_path_args(const PathArgs& node) { Children(*this).of(node); }

void Visit::visit_generic_arg(const GenericArg& node) { Children(*this).of(node); }

void Visit::visit_angle_bracketed_args(const AngleBracketedArgs& node) {
  each(node.args, [&](const GenericArg* arg) { visit_generic_arg(*arg); });
}

void Visit::visit_bound(const TypeParamBound& node) { Children(*this).of(node); }

void Visit::visit_bound_lifetimes(const BoundLifetimes& node) {
  each(node.params, [&](const GenericParam* param) { visit_generic_param(*param); });
}

void Visit::visit_generic_param(const GenericParam& node) { Children(*this).of(node); }

void Visit::visit_where_predicate(const WherePredicate& node) { Children(*this).of(node); }

void Visit::visit_lifetime(const Lifetime& node) { visit_ident(node.ident); }

void Visit::visit_ident(const Ident&) {}

void Visit::visit_macro(const Macro& node) {
  if (node.path) visit_path(*node.path);
}

void Visit::visit_derive_input(const DeriveInput& node) {
  if (node.vis.path) visit_path(*node.vis.path);
  visit_ident(node.ident);
  visit_generics(node.generics);
  if (node.data_kind != DataKind::Enum) {
    each(node.fields.fields, [&](const Field& field) { visit_field(field); });
    return;
  }
  each(node.variants, [&](const Variant& variant) {
    if (variant.vis.path) visit_path(*variant.vis.path);
    visit_ident(variant.ident);
    each(variant.fields.fields, [&](const Field& field) { visit_field(field); });
    if (variant.discriminant) visit_expr(*variant.discriminant);
  });
}

void Visit::visit_generics(const Generics& node) {
  each(node.params, [&](const GenericParam* param) { visit_generic_param(*param); });
  if (node.where_clause)
    each(node.where_clause->predicates, [&](const WherePredicate* p) { visit_where_predicate(*p); });
}

void Visit::visit_field(const Field& node) {
  if (node.vis.path) visit_path(*node.vis.path);
  if (node.ident.present()) visit_ident(node.ident);
  visit_type(*node.type);
  if (node.default_value) visit_expr(*node.default_value);
}

}  // namespace tether
