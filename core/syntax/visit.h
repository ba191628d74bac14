// The read-only traversal. Each hook's base implementation descends into the
// node's children (syntax/children.h) in source order; an override does its
// work and calls the base (`Visit::visit_type_path(node)`) to keep
// descending. The tokens of macro invocations are never entered (a macro's
// path is).
#pragma once

#include "syntax/ast.h"

namespace tether {

class Visit {
 public:
  virtual ~Visit() = default;

  // Types, and a path used as a type (`qself` first, then the segments).
  virtual void visit_type(const Type& node);
  virtual void visit_type_path(const TypePath& node);
  virtual void visit_qself(const QSelf& node);
  // Any path: type paths' paths, trait paths of bounds and qualified paths,
  // the paths an expression holds, macro paths.
  virtual void visit_path(const Path& node);
  virtual void visit_path_segment(const PathSegment& node);
  virtual void visit_path_args(const PathArgs& node);
  virtual void visit_generic_arg(const GenericArg& node);
  virtual void visit_angle_bracketed_args(const AngleBracketedArgs& node);
  virtual void visit_bound(const TypeParamBound& node);
  virtual void visit_bound_lifetimes(const BoundLifetimes& node);
  virtual void visit_generic_param(const GenericParam& node);
  virtual void visit_where_predicate(const WherePredicate& node);
  virtual void visit_lifetime(const Lifetime& node);
  virtual void visit_ident(const Ident& node);
  virtual void visit_macro(const Macro& node);

  // Expressions that types hold (array lengths, const arguments): the
  // types and paths written in them (Expr::held).
  virtual void visit_expr(const Expr& node);

  // The whole derive input (attributes are not entered).
  virtual void visit_derive_input(const DeriveInput& node);
  virtual void visit_generics(const Generics& node);
  virtual void visit_field(const Field& node);
};

}  // namespace tether
