// The read-only traversal over items, generics, types and paths.
#include "syntax/visit.h"

namespace tether {

namespace {

template <class T, class F>
void each(const Punctuated<T>& list, F&& f) {
  for (const auto& pair : list.pairs) f(pair.value);
}

}  // namespace

void Visit::visit_type(const Type& node) {
  switch (node.kind) {
    case TypeKind::Path: visit_type_path(static_cast<const TypePath&>(node)); break;
    case TypeKind::Reference: {
      const auto& t = static_cast<const TypeReference&>(node);
      if (t.lifetime.present()) visit_lifetime(t.lifetime);
      visit_type(*t.elem);
      break;
    }
    case TypeKind::Ptr: visit_type(*static_cast<const TypePtr&>(node).elem); break;
    case TypeKind::Slice: visit_type(*static_cast<const TypeSlice&>(node).elem); break;
    case TypeKind::Array: {
      const auto& t = static_cast<const TypeArray&>(node);
      visit_type(*t.elem);
      visit_expr(*t.len);
      break;
    }
    case TypeKind::Tuple: each(static_cast<const TypeTuple&>(node).elems, [&](const Type* t) { visit_type(*t); }); break;
    case TypeKind::Paren: visit_type(*static_cast<const TypeParen&>(node).elem); break;
    case TypeKind::Group: visit_type(*static_cast<const TypeGroup&>(node).elem); break;
    case TypeKind::BareFn: {
      const auto& t = static_cast<const TypeBareFn&>(node);
      if (t.binder) visit_bound_lifetimes(*t.binder);
      each(t.inputs, [&](const BareFnArg& arg) {
        if (arg.name.present()) visit_ident(arg.name);
        visit_type(*arg.type);
      });
      if (t.variadic && t.variadic->name.present()) visit_ident(t.variadic->name);
      if (t.output.type) visit_type(*t.output.type);
      break;
    }
    case TypeKind::TraitObject:
      each(static_cast<const TypeTraitObject&>(node).bounds, [&](const TypeParamBound* b) { visit_bound(*b); });
      break;
    case TypeKind::ImplTrait:
      each(static_cast<const TypeImplTrait&>(node).bounds, [&](const TypeParamBound* b) { visit_bound(*b); });
      break;
    case TypeKind::Macro: visit_macro(static_cast<const TypeMacro&>(node).mac); break;
    case TypeKind::Never:
    case TypeKind::Infer:
    case TypeKind::Verbatim: break;
  }
}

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
  visit_path_args(node.args);
}

void Visit::visit_path_args(const PathArgs& node) {
  switch (node.kind) {
    case PathArgsKind::None: break;
    case PathArgsKind::AngleBracketed: visit_angle_bracketed_args(*node.angle); break;
    case PathArgsKind::Parenthesized:
      each(node.paren->inputs, [&](const Type* t) { visit_type(*t); });
      if (node.paren->output.type) visit_type(*node.paren->output.type);
      break;
  }
}

void Visit::visit_generic_arg(const GenericArg& node) {
  switch (node.kind) {
    case GenericArgKind::Lifetime: visit_lifetime(node.lifetime); return;
    case GenericArgKind::Type: visit_type(*node.type); return;
    case GenericArgKind::Const: visit_expr(*node.expr); return;
    case GenericArgKind::AssocType:
    case GenericArgKind::AssocConst:
    case GenericArgKind::Constraint: break;
  }
  visit_ident(node.ident);
  if (node.generics) visit_angle_bracketed_args(*node.generics);
  if (node.kind == GenericArgKind::AssocType) visit_type(*node.type);
  else if (node.kind == GenericArgKind::AssocConst) visit_expr(*node.expr);
  else each(node.bounds, [&](const TypeParamBound* b) { visit_bound(*b); });
}

void Visit::visit_angle_bracketed_args(const AngleBracketedArgs& node) {
  each(node.args, [&](const GenericArg& arg) { visit_generic_arg(arg); });
}

void Visit::visit_bound(const TypeParamBound& node) {
  switch (node.kind) {
    case BoundKind::Trait:
      if (node.trait->binder) visit_bound_lifetimes(*node.trait->binder);
      visit_path(*node.trait->path);
      break;
    case BoundKind::Lifetime: visit_lifetime(node.lifetime); break;
    case BoundKind::PreciseCapture:
      each(node.capture->params, [&](const CapturedParam& param) {
        if (param.lifetime.present()) visit_lifetime(param.lifetime);
        else visit_ident(param.ident);
      });
      break;
    case BoundKind::Verbatim: break;
  }
}

void Visit::visit_bound_lifetimes(const BoundLifetimes& node) {
  each(node.params, [&](const GenericParam* param) { visit_generic_param(*param); });
}

void Visit::visit_generic_param(const GenericParam& node) {
  switch (node.kind) {
    case GenericParamKind::Lifetime:
      visit_lifetime(node.lifetime->lifetime);
      each(node.lifetime->bounds, [&](const Lifetime& l) { visit_lifetime(l); });
      break;
    case GenericParamKind::Type:
      visit_ident(node.type->ident);
      each(node.type->bounds, [&](const TypeParamBound* b) { visit_bound(*b); });
      if (node.type->default_type) visit_type(*node.type->default_type);
      break;
    case GenericParamKind::Const:
      visit_ident(node.konst->ident);
      visit_type(*node.konst->type);
      if (node.konst->default_value) visit_expr(*node.konst->default_value);
      break;
  }
}

void Visit::visit_where_predicate(const WherePredicate& node) {
  if (node.kind == WherePredicateKind::Lifetime) {
    visit_lifetime(node.lifetime);
    each(node.lifetime_bounds, [&](const Lifetime& l) { visit_lifetime(l); });
    return;
  }
  if (node.binder) visit_bound_lifetimes(*node.binder);
  visit_type(*node.bounded);
  each(node.bounds, [&](const TypeParamBound* b) { visit_bound(*b); });
}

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
