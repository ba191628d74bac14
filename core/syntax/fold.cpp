// The rewriting traversal: each hook's base copies its node into the arena
// and puts the fold of each child (syntax/children.h) in the copy's place;
// attributes are kept, and nested items and macro tokens are kept as they
// are.
#include "syntax/children.h"
#include "syntax/expr_chain.h"
#include "syntax/fold.h"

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

// Replaces one child of a node's copy by its fold. A hook takes its child
// in the form the catch-alls for parts would (a reference to the slot), so
// it is always the better match.
class FoldChild {
 public:
  template <class N>
  using Node = N;

  FoldChild(Fold& fold, Arena& arena) : fold_(fold), arena_(arena) {}

  void operator()(Type*& node) { if (node) node = fold_.fold_type(*node); }
  void operator()(QSelf*& node) { if (node) node = fold_.fold_qself(*node); }
  void operator()(Path*& node) { if (node) node = arena_.make<Path>(fold_.fold_path(*node)); }
  void operator()(Path& node) { node = fold_.fold_path(node); }
  void operator()(PathSegment& node) { node = fold_.fold_path_segment(node); }
  void operator()(PathArgs*& node) { if (node) node = fold_.fold_path_args(*node); }
  void operator()(GenericArg*& node) { node = fold_.fold_generic_arg(*node); }
  void operator()(AngleBracketedArgs*& node) { if (node) node = fold_.fold_angle_bracketed_args(*node); }
  void operator()(TypeParamBound*& node) { node = fold_.fold_bound(*node); }
  void operator()(BoundLifetimes*& node) { if (node) node = fold_.fold_bound_lifetimes(*node); }
  void operator()(GenericParam*& node) { node = fold_.fold_generic_param(*node); }
  void operator()(WherePredicate*& node) { node = fold_.fold_where_predicate(*node); }
  void operator()(Lifetime& node) { if (node.present()) node = fold_.fold_lifetime(node); }
  void operator()(Ident& node) { if (node.present()) node = fold_.fold_ident(node); }
  void operator()(Macro& node) { node = fold_.fold_macro(node); }
  void operator()(Expr*& node) { if (node) node = fold_.fold_expr(*node); }
  void operator()(Pat*& node) { if (node) node = fold_.fold_pat(*node); }
  void operator()(Stmt*& node) { node = fold_.fold_stmt(*node); }
  void operator()(Block*& node) { if (node) node = fold_.fold_block(*node); }
  void operator()(Label& node) { if (node.name.present()) node = fold_.fold_label(node); }
  void operator()(List<Attribute>& attrs) { attrs = copy_attrs(arena_, attrs); }

  template <class T>
  void operator()(Punctuated<T>& list) {
    list.pairs = own_copy(arena_, list.pairs);
    for (auto& pair : list.pairs) (*this)(pair.value);
  }
  template <class T>
  void operator()(List<T>& list) {
    list = own_copy(arena_, list);
    for (T& item : list) (*this)(item);
  }
  template <class Part>
  void operator()(Part& part) { each_child(*this, part); }
  template <class Part>
  void operator()(Part*& part) { if (part) part = rebuilt(*part); }

  // A copy of the node with its children folded.
  template <class N>
  N* rebuilt(const N& node) {
    N* copy = arena_.make<N>(node);
    each_child(*this, *copy);
    return copy;
  }

  // A node met through its family's hook: the hook of its own kind, if it
  // has one, else its rebuilt copy.
  template <class N>
  N* as_kind(const N& node) { return rebuilt(node); }
  TypePath* as_kind(const TypePath& node) { return fold_.fold_type_path(node); }
  AngleBracketedArgs* as_kind(const AngleBracketedArgs& node) { return fold_.fold_angle_bracketed_args(node); }

 private:
  Fold& fold_;
  Arena& arena_;
};

// The node's copy with its children folded.
template <class N>
N* rebuilt(Fold& fold, Arena& arena, const N& node) {
  FoldChild child(fold, arena);
  return child.rebuilt(node);
}

// A node of a family, rebuilt through the hook of its own kind if it has one.
template <class Family>
Family* rebuilt_by_kind(Fold& fold, Arena& arena, const Family& node) {
  FoldChild child(fold, arena);
  Family* out = nullptr;
  with_kind(node, [&](const auto& kind_node) { out = child.as_kind(kind_node); });
  return out;
}

// A node held by value, with its children folded.
template <class N>
N folded(Fold& fold, Arena& arena, N node) {
  FoldChild child(fold, arena);
  each_child(child, node);
  return node;
}

template <class N>
N* copy_node(Arena& arena, const N& node) {
  return arena.make<N>(node);
}

// Folds, in place, the children of an expression's copy; of a chain link,
// those after its left operand.
void fold_children(Fold& fold, Arena& arena, Expr& copy) {
  FoldChild child(fold, arena);
  with_kind(copy, [&](auto& kind_node) { each_child(child, kind_node); });
}

}  // namespace

Type* Fold::fold_type(const Type& node) { return rebuilt_by_kind(*this, arena(), node); }
TypePath* Fold::fold_type_path(const TypePath& node) { return rebuilt(*this, arena(), node); }
QSelf* Fold::fold_qself(const QSelf& node) { return rebuilt(*this, arena(), node); }
Path Fold::fold_path(const Path& node) { return folded(*this, arena(), node); }
PathSegment Fold::fold_path_segment(const PathSegment& node) { return folded(*this, arena(), node); }
PathArgs* Fold::fold_path_args(const PathArgs& node) { return rebuilt_by_kind(*this, arena(), node); }
GenericArg* Fold::fold_generic_arg(const GenericArg& node) { return rebuilt_by_kind(*this, arena(), node); }
AngleBracketedArgs* Fold::fold_angle_bracketed_args(const AngleBracketedArgs& node) {
  return rebuilt(*this, arena(), node);
}
TypeParamBound* Fold::fold_bound(const TypeParamBound& node) { return rebuilt_by_kind(*this, arena(), node); }
BoundLifetimes* Fold::fold_bound_lifetimes(const BoundLifetimes& node) { return rebuilt(*this, arena(), node); }
GenericParam* Fold::fold_generic_param(const GenericParam& node) { return rebuilt_by_kind(*this, arena(), node); }
WherePredicate* Fold::fold_where_predicate(const WherePredicate& node) {
  return rebuilt_by_kind(*this, arena(), node);
}
Lifetime Fold::fold_lifetime(Lifetime node) { return folded(*this, arena(), node); }
Ident Fold::fold_ident(Ident node) { return node; }
Macro Fold::fold_macro(const Macro& node) { return folded(*this, arena(), node); }

Expr* Fold::fold_expr(const Expr& node) {
  const bool handed_back = &node == chain_expected_;
  chain_expected_ = nullptr;
  Expr* copy = nullptr;
  with_kind(node, [&](const auto& kind_node) { copy = copy_node(arena(), kind_node); });
  if (!is_chain_link(node)) {
    fold_children(*this, arena(), *copy);
    return copy;
  }
  if (!handed_back) return fold_chain(copy);
  chain_links_.push_back(copy);
  chain_next_ = copy;
  return copy;
}

// Folds the left operands down the chain through the hook, each into the
// slot of the copy above it, then the other children of each copy from
// the innermost out, which is source order. A chain met while folding
// those children runs a loop of its own.
Expr* Fold::fold_chain(Expr* outermost) {
  const Expr* const saved_expected = chain_expected_;
  Expr* const saved_next = chain_next_;
  const size_t base = chain_links_.size();
  chain_links_.push_back(outermost);
  for (Expr* link = outermost; link != nullptr && chain_left(*link) != nullptr;) {
    Expr*& slot = chain_left(*link);
    chain_next_ = nullptr;
    chain_expected_ = slot;
    slot = fold_expr(*slot);
    chain_expected_ = nullptr;
    link = chain_next_;
  }
  while (chain_links_.size() > base) {
    Expr* link = chain_links_.back();
    chain_links_.pop_back();
    fold_children(*this, arena(), *link);
  }
  chain_expected_ = saved_expected;
  chain_next_ = saved_next;
  return outermost;
}

Pat* Fold::fold_pat(const Pat& node) { return rebuilt_by_kind(*this, arena(), node); }
Stmt* Fold::fold_stmt(const Stmt& node) { return rebuilt_by_kind(*this, arena(), node); }
Block* Fold::fold_block(const Block& node) { return rebuilt(*this, arena(), node); }
Label Fold::fold_label(Label node) { return folded(*this, arena(), node); }

Type* deep_copy(const Type& type, Arena& arena) {
  Fold fold(arena);
  return fold.fold_type(type);
}

}  // namespace tether
