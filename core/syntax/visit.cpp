// The read-only traversal: each hook's base hands the node's children
// (syntax/children.h) to their hooks.
#include "syntax/children.h"
#include "syntax/expr_chain.h"
#include "syntax/visit.h"

namespace tether {

namespace {

// Hands one child of a const node to its hook. A hook takes its child in the
// form the catch-alls for parts would (a pointer by value, a struct by const
// reference), so it is always the better match.
class VisitChild {
 public:
  template <class N>
  using Node = const N;

  explicit VisitChild(Visit& visit) : visit_(visit) {}

  void operator()(Type* node) { if (node) visit_.visit_type(*node); }
  void operator()(QSelf* node) { if (node) visit_.visit_qself(*node); }
  void operator()(Path* node) { if (node) visit_.visit_path(*node); }
  void operator()(const Path& node) { visit_.visit_path(node); }
  void operator()(const PathSegment& node) { visit_.visit_path_segment(node); }
  void operator()(PathArgs* node) { if (node) visit_.visit_path_args(*node); }
  void operator()(GenericArg* node) { visit_.visit_generic_arg(*node); }
  void operator()(AngleBracketedArgs* node) { if (node) visit_.visit_angle_bracketed_args(*node); }
  void operator()(TypeParamBound* node) { visit_.visit_bound(*node); }
  void operator()(BoundLifetimes* node) { if (node) visit_.visit_bound_lifetimes(*node); }
  void operator()(GenericParam* node) { visit_.visit_generic_param(*node); }
  void operator()(WherePredicate* node) { visit_.visit_where_predicate(*node); }
  void operator()(const Lifetime& node) { if (node.present()) visit_.visit_lifetime(node); }
  void operator()(const Ident& node) { if (node.present()) visit_.visit_ident(node); }
  void operator()(const Macro& node) { visit_.visit_macro(node); }
  void operator()(Expr* node) { if (node) visit_.visit_expr(*node); }
  void operator()(Pat* node) { if (node) visit_.visit_pat(*node); }
  void operator()(Stmt* node) { visit_.visit_stmt(*node); }
  void operator()(Block* node) { if (node) visit_.visit_block(*node); }
  void operator()(const Label& node) { if (node.name.present()) visit_.visit_label(node); }
  void operator()(const Generics& node) { visit_.visit_generics(node); }
  void operator()(const Field& node) { visit_.visit_field(node); }
  void operator()(const List<Attribute>&) {}

  template <class T>
  void operator()(const Punctuated<T>& list) {
    for (const auto& pair : list.pairs) (*this)(pair.value);
  }
  template <class T>
  void operator()(const List<T>& list) {
    for (const T& item : list) (*this)(item);
  }
  template <class Part>
  void operator()(const Part& part) { each_child(*this, part); }
  template <class Part>
  void operator()(Part* part) { if (part) each_child(*this, *part); }

  // A node met through its family's hook: the hook of its own kind, if it
  // has one, else its children.
  template <class N>
  void as_kind(const N& node) { each_child(*this, node); }
  void as_kind(const TypePath& node) { visit_.visit_type_path(node); }
  void as_kind(const AngleBracketedArgs& node) { visit_.visit_angle_bracketed_args(node); }

 private:
  Visit& visit_;
};

template <class N>
void children(Visit& visit, const N& node) {
  VisitChild child(visit);
  each_child(child, node);
}

template <class Family>
void children_by_kind(Visit& visit, const Family& node) {
  VisitChild child(visit);
  with_kind(node, [&](const auto& kind_node) { child.as_kind(kind_node); });
}

}  // namespace

void Visit::visit_type(const Type& node) { children_by_kind(*this, node); }
void Visit::visit_type_path(const TypePath& node) { children(*this, node); }
void Visit::visit_qself(const QSelf& node) { children(*this, node); }
void Visit::visit_path(const Path& node) { children(*this, node); }
void Visit::visit_path_segment(const PathSegment& node) { children(*this, node); }
void Visit::visit_path_args(const PathArgs& node) { children_by_kind(*this, node); }
void Visit::visit_generic_arg(const GenericArg& node) { children_by_kind(*this, node); }
void Visit::visit_angle_bracketed_args(const AngleBracketedArgs& node) { children(*this, node); }
void Visit::visit_bound(const TypeParamBound& node) { children_by_kind(*this, node); }
void Visit::visit_bound_lifetimes(const BoundLifetimes& node) { children(*this, node); }
void Visit::visit_generic_param(const GenericParam& node) { children_by_kind(*this, node); }
void Visit::visit_where_predicate(const WherePredicate& node) { children_by_kind(*this, node); }
void Visit::visit_lifetime(const Lifetime& node) { children(*this, node); }
void Visit::visit_ident(const Ident&) {}
void Visit::visit_macro(const Macro& node) { children(*this, node); }

void Visit::visit_expr(const Expr& node) {
  const bool handed_back = &node == chain_expected_;
  chain_expected_ = nullptr;
  if (!is_chain_link(node)) return children_by_kind(*this, node);
  if (!handed_back) return visit_chain(node);
  chain_links_.push_back(&node);
  chain_next_ = chain_left(node);
}

// Visits the left operands down the chain through the hook, then the other
// children of each link from the innermost out, which is source order. A
// chain met while visiting those children runs a loop of its own.
void Visit::visit_chain(const Expr& outermost) {
  const Expr* const saved_expected = chain_expected_;
  const Expr* const saved_next = chain_next_;
  const size_t base = chain_links_.size();
  chain_links_.push_back(&outermost);
  for (const Expr* operand = chain_left(outermost); operand != nullptr;) {
    chain_next_ = nullptr;
    chain_expected_ = operand;
    visit_expr(*operand);
    chain_expected_ = nullptr;
    operand = chain_next_;
  }
  while (chain_links_.size() > base) {
    const Expr* link = chain_links_.back();
    chain_links_.pop_back();
    children_by_kind(*this, *link);
  }
  chain_expected_ = saved_expected;
  chain_next_ = saved_next;
}

void Visit::visit_pat(const Pat& node) { children_by_kind(*this, node); }
void Visit::visit_stmt(const Stmt& node) { children_by_kind(*this, node); }
void Visit::visit_block(const Block& node) { children(*this, node); }
void Visit::visit_label(const Label& node) { children(*this, node); }

void Visit::visit_derive_input(const DeriveInput& node) { children(*this, node); }
void Visit::visit_generics(const Generics& node) { children(*this, node); }
void Visit::visit_field(const Field& node) { children(*this, node); }

}  // namespace tether
