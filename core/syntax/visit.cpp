// The read-only traversal: each hook's base hands the node's children
// (syntax/children.h) to their hooks.
#include "syntax/children.h"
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

  void operator()(Type* node) const {
    if (node) visit_.visit_type(*node);
  }
  void operator()(QSelf* node) const {
    if (node) visit_.visit_qself(*node);
  }
  void operator()(Path* node) const {
    if (node) visit_.visit_path(*node);
  }
  void operator()(const Path& node) const { visit_.visit_path(node); }
  void operator()(const PathSegment& node) const { visit_.visit_path_segment(node); }
  void operator()(PathArgs* node) const {
    if (node) visit_.visit_path_args(*node);
  }
  void operator()(GenericArg* node) const { visit_.visit_generic_arg(*node); }
  void operator()(AngleBracketedArgs* node) const {
    if (node) visit_.visit_angle_bracketed_args(*node);
  }
  void operator()(TypeParamBound* node) const { visit_.visit_bound(*node); }
  void operator()(BoundLifetimes* node) const {
    if (node) visit_.visit_bound_lifetimes(*node);
  }
  void operator()(GenericParam* node) const { visit_.visit_generic_param(*node); }
  void operator()(WherePredicate* node) const { visit_.visit_where_predicate(*node); }
  void operator()(const Lifetime& node) const {
    if (node.present()) visit_.visit_lifetime(node);
  }
  void operator()(const Ident& node) const {
    if (node.present()) visit_.visit_ident(node);
  }
  void operator()(const Macro& node) const { visit_.visit_macro(node); }
  void operator()(Expr* node) const {
    if (node) visit_.visit_expr(*node);
  }
  void operator()(const Generics& node) const { visit_.visit_generics(node); }
  void operator()(const Field& node) const { visit_.visit_field(node); }
  void operator()(const List<Attribute>&) const {}

  template <class T>
  void operator()(const Punctuated<T>& list) const {
    for (const auto& pair : list.pairs) (*this)(pair.value);
  }
  template <class T>
  void operator()(const List<T>& list) const {
    for (const T& item : list) (*this)(item);
  }
  template <class Part>
  void operator()(const Part& part) const {
    each_child(*this, part);
  }
  template <class Part>
  void operator()(Part* part) const {
    if (part) each_child(*this, *part);
  }

 private:
  Visit& visit_;
};

}  // namespace

// Each base hands its node's children to their hooks itself, so that a level
// of nesting costs the stack as few frames as it can.
void Visit::visit_type(const Type& node) {
  if (const auto* path = node_as<TypePath>(&node)) return visit_type_path(*path);
  each_child_of_kind(VisitChild(*this), node);
}

void Visit::visit_type_path(const TypePath& node) { each_child(VisitChild(*this), node); }

void Visit::visit_qself(const QSelf& node) { each_child(VisitChild(*this), node); }

void Visit::visit_path(const Path& node) { each_child(VisitChild(*this), node); }

void Visit::visit_path_segment(const PathSegment& node) { each_child(VisitChild(*this), node); }

void Visit::visit_path_args(const PathArgs& node) {
  if (const auto* args = node_as<AngleBracketedArgs>(&node)) return visit_angle_bracketed_args(*args);
  each_child_of_kind(VisitChild(*this), node);
}

void Visit::visit_generic_arg(const GenericArg& node) { each_child_of_kind(VisitChild(*this), node); }

void Visit::visit_angle_bracketed_args(const AngleBracketedArgs& node) { each_child(VisitChild(*this), node); }

void Visit::visit_bound(const TypeParamBound& node) { each_child_of_kind(VisitChild(*this), node); }

void Visit::visit_bound_lifetimes(const BoundLifetimes& node) { each_child(VisitChild(*this), node); }

void Visit::visit_generic_param(const GenericParam& node) { each_child_of_kind(VisitChild(*this), node); }

void Visit::visit_where_predicate(const WherePredicate& node) { each_child_of_kind(VisitChild(*this), node); }

void Visit::visit_lifetime(const Lifetime& node) { each_child(VisitChild(*this), node); }

void Visit::visit_ident(const Ident&) {}

void Visit::visit_macro(const Macro& node) { each_child(VisitChild(*this), node); }

void Visit::visit_expr(const Expr& node) { each_child(VisitChild(*this), node); }

void Visit::visit_derive_input(const DeriveInput& node) { each_child(VisitChild(*this), node); }

void Visit::visit_generics(const Generics& node) { each_child(VisitChild(*this), node); }

void Visit::visit_field(const Field& node) { each_child(VisitChild(*this), node); }

}  // namespace tether
