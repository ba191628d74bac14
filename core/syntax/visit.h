// The read-only traversal. Each hook's base implementation descends into the
// node's children (syntax/children.h) in source order; an override does its
// work and calls the base (`Visit::visit_type_path(node)`) to keep
// descending. The tokens of macro invocations are never entered (a macro's
// path is).
//
// A left-deep chain (`1 + 1 + 1`, `x.f().g[0]?`) is walked in a loop: the
// base `visit_expr` of the outermost link visits each inner link through
// the hook, and the base of an inner link only hands its own left operand
// back to that loop. So every link still reaches the hook, outermost
// first, but the children of inner links are visited once the base of the
// outermost link continues: an override sees them after its own call of
// the base has returned.
#pragma once

#include <cstddef>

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
  // expression and pattern paths, macro paths.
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

  // Expressions that types hold (array lengths, const arguments) and all
  // they reach.
  virtual void visit_expr(const Expr& node);
  virtual void visit_pat(const Pat& node);
  virtual void visit_stmt(const Stmt& node);
  virtual void visit_block(const Block& node);
  virtual void visit_label(const Label& node);

  // The whole derive input (attributes are not entered).
  virtual void visit_derive_input(const DeriveInput& node);
  virtual void visit_generics(const Generics& node);
  virtual void visit_field(const Field& node);

 private:
  void visit_chain(const Expr& outermost);

  Scratch<const Expr*> chain_links_;      // links whose other children are still to visit
  const Expr* chain_expected_ = nullptr;  // the left operand the chain loop visits next
  const Expr* chain_next_ = nullptr;      // that operand's own left operand, if it is a link
};

}  // namespace tether
