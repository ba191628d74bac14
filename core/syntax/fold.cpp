// The rewriting traversal: each hook's base copies its node into the arena
// and puts the fold of each child (syntax/children.h) in the copy's place;
// attributes are kept, and an expression's tokens and macro tokens are
// kept as they are.
#include "syntax/children.h"
#include "syntax/fold.h"
#include "syntax/print_internal.h"

namespace tether {

namespace {

// The list's own copy in `arena`, so that the original's stays as it is.
template <class T>
List<T> own_copy(Arena& arena, List<T> list) {
  list.data = static_cast<T*>(copy_into(arena, list.data, list.size, sizeof(T), alignof(T)));
  return list;
}

// Attribute paths never carry arguments, so copying their segments is deep.
List<Attribute> copy_attrs(Arena& arena, List<Attribute> attrs) {
  attrs = own_copy(arena, attrs);
  for (Attribute& attr : attrs) {
    if (!attr.path) continue;
    Path* path = arena.make<Path>(*attr.path);
    path->segments.pairs = own_copy(arena, path->segments.pairs);
    attr.path = path;
  }
  return attrs;
}

// A copy of a node of a family whose children are still the original's.
#define TETHER_COPY_OF_KIND(kind_name, node_type, ...) \
  case decltype(node.kind)::kind_name:                 \
    return arena.make<node_type>(static_cast<const node_type&>(node));
#define TETHER_COPY_FAMILY(family, KINDS)                  \
  family* copy_of_kind(Arena& arena, const family& node) { \
    switch (node.kind) { KINDS(TETHER_COPY_OF_KIND) }      \
    return nullptr;                                        \
  }
TETHER_COPY_FAMILY(Type, TETHER_TYPE_KINDS)
TETHER_COPY_FAMILY(PathArgs, TETHER_PATH_ARGS_KINDS)
TETHER_COPY_FAMILY(GenericArg, TETHER_GENERIC_ARG_KINDS)
TETHER_COPY_FAMILY(TypeParamBound, TETHER_BOUND_KINDS)
TETHER_COPY_FAMILY(GenericParam, TETHER_GENERIC_PARAM_KINDS)
TETHER_COPY_FAMILY(WherePredicate, TETHER_WHERE_PREDICATE_KINDS)
#undef TETHER_COPY_FAMILY
#undef TETHER_COPY_OF_KIND

// Replaces one child of a node's copy by its fold. A hook takes its child
// in the form the catch-alls for parts would (a reference to the slot), so
// it is always the better match.
class FoldChild {
 public:
  template <class N>
  using Node = N;

  FoldChild(Fold& fold, Arena& arena) : fold_(fold), arena_(arena) {}

  void operator()(Type*& node) const {
    if (node) node = fold_.fold_type(*node);
  }
  void operator()(QSelf*& node) const {
    if (node) node = fold_.fold_qself(*node);
  }
  void operator()(Path*& node) const {
    if (node) node = arena_.make<Path>(fold_.fold_path(*node));
  }
  void operator()(Path& node) const { node = fold_.fold_path(node); }
  void operator()(PathSegment& node) const { node = fold_.fold_path_segment(node); }
  void operator()(PathArgs*& node) const {
    if (node) node = fold_.fold_path_args(*node);
  }
  void operator()(GenericArg*& node) const { node = fold_.fold_generic_arg(*node); }
  void operator()(AngleBracketedArgs*& node) const {
    if (node) node = fold_.fold_angle_bracketed_args(*node);
  }
  void operator()(TypeParamBound*& node) const { node = fold_.fold_bound(*node); }
  void operator()(BoundLifetimes*& node) const {
    if (node) node = fold_.fold_bound_lifetimes(*node);
  }
  void operator()(GenericParam*& node) const { node = fold_.fold_generic_param(*node); }
  void operator()(WherePredicate*& node) const { node = fold_.fold_where_predicate(*node); }
  void operator()(Lifetime& node) const {
    if (node.present()) node = fold_.fold_lifetime(node);
  }
  void operator()(Ident& node) const {
    if (node.present()) node = fold_.fold_ident(node);
  }
  void operator()(Macro& node) const { node = fold_.fold_macro(node); }
  void operator()(Expr*& node) const {
    if (node) node = fold_.fold_expr(*node);
  }
  void operator()(List<Attribute>& attrs) const { attrs = copy_attrs(arena_, attrs); }

  template <class T>
  void operator()(Punctuated<T>& list) const {
    list.pairs = own_copy(arena_, list.pairs);
    for (auto& pair : list.pairs) (*this)(pair.value);
  }
  template <class T>
  void operator()(List<T>& list) const {
    list = own_copy(arena_, list);
    for (T& item : list) (*this)(item);
  }
  template <class Part>
  void operator()(Part& part) const {
    each_child(*this, part);
  }
  template <class Part>
  void operator()(Part*& part) const {
    if (!part) return;
    part = arena_.make<Part>(*part);
    each_child(*this, *part);
  }

 private:
  Fold& fold_;
  Arena& arena_;
};

}  // namespace

// Each base folds its node's children itself, so that a level of nesting
// costs the stack as few frames as it can.
Type* Fold::fold_type(const Type& node) {
  if (const auto* path = node_as<TypePath>(&node)) return fold_type_path(*path);
  Type* out = copy_of_kind(arena(), node);
  each_child_of_kind(FoldChild(*this, arena()), *out);
  return out;
}

TypePath* Fold::fold_type_path(const TypePath& node) {
  auto* out = arena().make<TypePath>(node);
  each_child(FoldChild(*this, arena()), *out);
  return out;
}
QSelf* Fold::fold_qself(const QSelf& node) {
  auto* out = arena().make<QSelf>(node);
  each_child(FoldChild(*this, arena()), *out);
  return out;
}
Path Fold::fold_path(const Path& node) {
  Path out = node;
  each_child(FoldChild(*this, arena()), out);
  return out;
}
PathSegment Fold::fold_path_segment(const PathSegment& node) {
  PathSegment out = node;
  each_child(FoldChild(*this, arena()), out);
  return out;
}

PathArgs* Fold::fold_path_args(const PathArgs& node) {
  if (const auto* args = node_as<AngleBracketedArgs>(&node)) return fold_angle_bracketed_args(*args);
  PathArgs* out = copy_of_kind(arena(), node);
  each_child_of_kind(FoldChild(*this, arena()), *out);
  return out;
}

GenericArg* Fold::fold_generic_arg(const GenericArg& node) {
  GenericArg* out = copy_of_kind(arena(), node);
  each_child_of_kind(FoldChild(*this, arena()), *out);
  return out;
}

AngleBracketedArgs* Fold::fold_angle_bracketed_args(const AngleBracketedArgs& node) {
  auto* out = arena().make<AngleBracketedArgs>(node);
  each_child(FoldChild(*this, arena()), *out);
  return out;
}

TypeParamBound* Fold::fold_bound(const TypeParamBound& node) {
  TypeParamBound* out = copy_of_kind(arena(), node);
  each_child_of_kind(FoldChild(*this, arena()), *out);
  return out;
}

BoundLifetimes* Fold::fold_bound_lifetimes(const BoundLifetimes& node) {
  auto* out = arena().make<BoundLifetimes>(node);
  each_child(FoldChild(*this, arena()), *out);
  return out;
}

GenericParam* Fold::fold_generic_param(const GenericParam& node) {
  GenericParam* out = copy_of_kind(arena(), node);
  each_child_of_kind(FoldChild(*this, arena()), *out);
  return out;
}

WherePredicate* Fold::fold_where_predicate(const WherePredicate& node) {
  WherePredicate* out = copy_of_kind(arena(), node);
  each_child_of_kind(FoldChild(*this, arena()), *out);
  return out;
}

Lifetime Fold::fold_lifetime(Lifetime node) {
  each_child(FoldChild(*this, arena()), node);
  return node;
}
Ident Fold::fold_ident(Ident node) { return node; }
Macro Fold::fold_macro(const Macro& node) {
  Macro out = node;
  each_child(FoldChild(*this, arena()), out);
  return out;
}

Expr* Fold::fold_expr(const Expr& node) { return rebuild_expr(node, false); }

// The copy holds the printed trees, so its lists of respellings are empty.
Expr* Fold::rebuild_expr(const Expr& node, bool loose_groups_parenthesized) {
  auto* out = arena().make<Expr>(node);
  each_child(FoldChild(*this, arena()), *out);
  TokenStream trees;
  Scratch<uint32_t> loose;
  ExprPrint how{out->held, true, loose_groups_parenthesized, &loose};
  print_expr(node, how, trees);
  out->tokens.size = trees.size();
  out->tokens.data = static_cast<const TokenTree*>(
      copy_into(arena(), trees.trees.data(), trees.size(), sizeof(TokenTree), alignof(TokenTree)));
  out->loose_groups = List<uint32_t>::copy_of(arena(), loose);
  out->alone = {};
  out->split_indices = {};
  return out;
}

Type* deep_copy(const Type& type, Arena& arena) {
  Fold fold(arena);
  return fold.fold_type(type);
}

}  // namespace tether
