// The rewriting traversal. Each hook's base implementation rebuilds its node
// in the arena from the folded children (syntax/children.h), keeping every
// token and span, so the base Fold is a deep copy; an override replaces what
// it cares about (`fold_lifetime`, `fold_type_path`, ...) and may call the
// base to keep descending. Macro tokens are kept as they are.
#pragma once

#include "syntax/ast.h"

namespace tether {

class Fold {
 public:
  explicit Fold(Arena& arena) : arena_(arena) {}
  virtual ~Fold() = default;

  virtual Type* fold_type(const Type& node);
  virtual TypePath* fold_type_path(const TypePath& node);
  virtual QSelf* fold_qself(const QSelf& node);
  virtual Path fold_path(const Path& node);
  virtual PathSegment fold_path_segment(const PathSegment& node);
  virtual PathArgs* fold_path_args(const PathArgs& node);
  virtual GenericArg* fold_generic_arg(const GenericArg& node);
  virtual AngleBracketedArgs* fold_angle_bracketed_args(const AngleBracketedArgs& node);
  virtual TypeParamBound* fold_bound(const TypeParamBound& node);
  virtual BoundLifetimes* fold_bound_lifetimes(const BoundLifetimes& node);
  virtual GenericParam* fold_generic_param(const GenericParam& node);
  virtual WherePredicate* fold_where_predicate(const WherePredicate& node);
  virtual Lifetime fold_lifetime(Lifetime node);
  virtual Ident fold_ident(Ident node);
  virtual Macro fold_macro(const Macro& node);

  // An expression's copy: its tokens, with each held type and path
  // replaced by the print of its fold.
  virtual Expr* fold_expr(const Expr& node);

 protected:
  Arena& arena() { return arena_; }
  // The same, and with `loose_groups_parenthesized` each of its loose
  // groups (Expr::loose_groups) made a parenthesis with the group's spans.
  Expr* rebuild_expr(const Expr& node, bool loose_groups_parenthesized);

 private:
  Arena& arena_;
};

// A copy of the type in `arena` that keeps every token and span.
Type* deep_copy(const Type& type, Arena& arena);

}  // namespace tether
