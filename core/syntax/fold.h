// The rewriting traversal. Each hook's base implementation rebuilds its node
// in the arena from the folded children (syntax/children.h), keeping every
// token and span, so the base Fold is a deep copy; an override replaces what
// it cares about (`fold_lifetime`, `fold_type_path`, ...) and may call the
// base to keep descending. Macro tokens are kept as they are.
//
// A left-deep chain (`1 + 1 + 1`, `x.f().g[0]?`) is folded in a loop: the
// base `fold_expr` of the outermost link folds each inner link through the
// hook, and the base of an inner link returns its copy at once, with its
// children folded in place once the base of the outermost link continues.
// So every link still reaches the hook, but an override that looks into
// the children of what the base returned for an inner link sees them
// unfolded.
#pragma once

#include <cstddef>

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

  virtual Expr* fold_expr(const Expr& node);
  virtual Pat* fold_pat(const Pat& node);
  virtual Stmt* fold_stmt(const Stmt& node);
  virtual Block* fold_block(const Block& node);
  virtual Label fold_label(Label node);

 protected:
  Arena& arena() { return arena_; }

 private:
  Expr* fold_chain(Expr* outermost);

  Arena& arena_;
  Scratch<Expr*> chain_links_;            // copies whose other children are still to fold
  const Expr* chain_expected_ = nullptr;  // the left operand the chain loop folds next
  Expr* chain_next_ = nullptr;            // the copy made for that operand, if it is a link
};

// A copy of the type in `arena` that keeps every token and span.
Type* deep_copy(const Type& type, Arena& arena);

}  // namespace tether
