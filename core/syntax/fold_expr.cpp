// The rewriting traversal over expressions, blocks, statements and patterns.
// Every node is copied and its children replaced, in the copy, by their
// folded forms, in source order; attributes and nested items are kept. Each
// node kind has its `ExprRebuild::node`, and `copy_of` and `fold_children`
// dispatch over the kind tables of ast.h; a chain link's `node` folds the
// children after its left operand, which the chain loop folds.
#include "syntax/expr_chain.h"
#include "syntax/fold.h"

namespace tether {

namespace {

// Children go back through the virtual hooks of the Fold, not straight to another `node`, so an
// override is reached at any depth. The object holds just two references, and a hook makes a fresh
// one per call. What a `node` does not assign keeps the value copied from the original.
class ExprRebuild {
 public:
  ExprRebuild(Fold& f, Arena& arena) : f_(f), arena_(arena) {}

  // A copy of the node, its children still the original ones.
  Expr* copy_of(const Expr& node);
  Pat* copy_of(const Pat& node);
  // Folds, in place, the children of a copy; of a chain link, those after
  // its left operand.
  void fold_children(Expr& node);
  void fold_children(Pat& node);

  Stmt* of(const Stmt& node);
  Block* of(const Block& node);

 private:
  // A null pointer is an optional child that was not written. It stays null without a hook call,
  // since the hooks take references.
  Expr* expr(const Expr* e) { return e ? f_.fold_expr(*e) : nullptr; }
  Pat* pat(const Pat* p) { return p ? f_.fold_pat(*p) : nullptr; }
  Block* block(const Block* b) { return b ? f_.fold_block(*b) : nullptr; }
  Type* type(const Type* t) { return t ? f_.fold_type(*t) : nullptr; }
  // Absence is a value here rather than a null pointer, so it is tested with `present()` and
  // handed back unchanged, without calling the hook.
  Lifetime lifetime(const Lifetime& l) { return l.present() ? f_.fold_lifetime(l) : l; }
  Label label(const Label& l) { return l.name.present() ? f_.fold_label(l) : l; }
  Ident ident(const Ident& i) { return i.present() ? f_.fold_ident(i) : i; }
  QSelf* qself(const QSelf* q) { return q ? f_.fold_qself(*q) : nullptr; }

  // Builds a new array instead of writing into `in`, because a node's copy shares its list storage
  // with the original until the list is assigned. `fn` runs in index order, which keeps the hooks
  // in source order.
  template <class T, class Fn>
  List<T> list(List<T> in, Fn fn) {
    List<T> out;
    out.size = in.size;
    out.data = arena_.make_array<T>(in.size);
    for (uint32_t i = 0; i < in.size; ++i) out.data[i] = fn(in.data[i]);
    return out;
  }

  template <class T, class Fn>
  Punctuated<T> punctuated(const Punctuated<T>& in, Fn fn) {
    Punctuated<T> out;
    // Only the values are folded. Each separator stays with its pair, so `a, b` becomes the fold
    // of `a` with the same comma, then the fold of `b`.
    out.pairs = list(in.pairs, [&](const typename Punctuated<T>::Pair& pair) {
      return typename Punctuated<T>::Pair{fn(pair.value), pair.sep};
    });
    return out;
  }

  Punctuated<Expr*> exprs(const Punctuated<Expr*>& in) {
    return punctuated(in, [&](Expr* e) { return expr(e); });
  }
  Punctuated<Pat*> pats(const Punctuated<Pat*>& in) {
    return punctuated(in, [&](Pat* p) { return pat(p); });
  }

  // Chain links.
  void node(ExprAwait&) {}
  // `e.left` already holds its fold when this runs, so folding it here as well would send it
  // through the hooks twice.
  void node(ExprBinary& e) { e.right = expr(e.right); }
  void node(ExprCall& e) { e.args = exprs(e.args); }
  void node(ExprCast& e) { e.type = type(e.type); }
  void node(ExprField& e) { e.member = ident(e.member); }
  void node(ExprIndex& e) { e.index = expr(e.index); }
  void node(ExprMethodCall& e) {
    e.method = ident(e.method);
    if (e.turbofish) e.turbofish = f_.fold_angle_bracketed_args(*e.turbofish);
    e.args = exprs(e.args);
  }
  void node(ExprTry&) {}

  void node(ExprArray& e) { e.elems = exprs(e.elems); }
  // Both sides are folded here, by recursion: assignment nests to the right, `a = b = c` being `a
  // = (b = c)`, so the chain loop does not take its left side.
  void node(ExprAssign& e) {
    e.left = expr(e.left);
    e.right = expr(e.right);
  }
  void node(ExprAsync& e) { e.block = block(e.block); }
  void node(ExprBlock& e) {
    e.label = label(e.label);
    e.block = block(e.block);
  }
  void node(ExprBreak& e) {
    e.label = lifetime(e.label);
    e.value = expr(e.value);
  }
  void node(ExprClosure& e);
  void node(ExprConst& e) { e.block = block(e.block); }
  void node(ExprContinue& e) { e.label = lifetime(e.label); }
  void node(ExprForLoop& e) {
    e.label = label(e.label);
    e.pat = pat(e.pat);
    e.iter = expr(e.iter);
    e.body = block(e.body);
  }
  void node(ExprGroup& e) { e.expr = expr(e.expr); }
  void node(ExprIf& e) {
    e.cond = expr(e.cond);
    e.then_branch = block(e.then_branch);
    e.else_branch = expr(e.else_branch);
  }
  void node(ExprInfer&) {}
  void node(ExprLet& e) {
    e.pat = pat(e.pat);
    e.expr = expr(e.expr);
  }
  void node(ExprLit&) {}
  void node(ExprLoop& e) {
    e.label = label(e.label);
    e.body = block(e.body);
  }
  void node(ExprMacro& e) { e.mac = f_.fold_macro(e.mac); }
  void node(ExprMatch& e);
  void node(ExprParen& e) { e.expr = expr(e.expr); }
  void node(ExprPath& e) {
    e.qself = qself(e.qself);
    e.path = f_.fold_path(e.path);
  }
  void node(ExprRange& e) {
    e.start = expr(e.start);
    e.end = expr(e.end);
  }
  void node(ExprRawAddr& e) { e.expr = expr(e.expr); }
  void node(ExprReference& e) { e.expr = expr(e.expr); }
  void node(ExprRepeat& e) {
    e.expr = expr(e.expr);
    e.len = expr(e.len);
  }
  void node(ExprReturn& e) { e.value = expr(e.value); }
  void node(ExprStruct& e);
  void node(ExprTryBlock& e) { e.block = block(e.block); }
  void node(ExprTuple& e) { e.elems = exprs(e.elems); }
  void node(ExprUnary& e) { e.expr = expr(e.expr); }
  void node(ExprUnsafe& e) { e.block = block(e.block); }
  void node(ExprWhile& e) {
    e.label = label(e.label);
    e.cond = expr(e.cond);
    e.body = block(e.body);
  }
  void node(ExprYield& e) { e.value = expr(e.value); }

  void node(PatConst& p) { p.block = block(p.block); }
  void node(PatIdent& p) {
    p.ident = ident(p.ident);
    p.subpat = pat(p.subpat);
  }
  void node(PatLit& p) { p.expr = expr(p.expr); }
  void node(PatMacro& p) { p.mac = f_.fold_macro(p.mac); }
  void node(PatOr& p) { p.cases = pats(p.cases); }
  void node(PatParen& p) { p.pat = pat(p.pat); }
  void node(PatPath& p) {
    p.qself = qself(p.qself);
    p.path = f_.fold_path(p.path);
  }
  void node(PatRange& p) {
    p.start = expr(p.start);
    p.end = expr(p.end);
  }
  void node(PatReference& p) { p.pat = pat(p.pat); }
  void node(PatRest&) {}
  void node(PatSlice& p) { p.elems = pats(p.elems); }
  void node(PatStruct& p);
  void node(PatTuple& p) { p.elems = pats(p.elems); }
  void node(PatTupleStruct& p) {
    p.qself = qself(p.qself);
    p.path = f_.fold_path(p.path);
    p.elems = pats(p.elems);
  }
  void node(PatType& p) {
    p.pat = pat(p.pat);
    p.type = type(p.type);
  }
  void node(PatWild&) {}

  // Statements are copied and folded in one step, unlike expressions and patterns: the children
  // are read from the original `s` and written to `out`. A `let x;` has no initialiser or else
  // block, and both stay null.
  Stmt* node(const Local& s) {
    auto* out = arena_.make<Local>(s);
    out->pat = pat(s.pat);
    out->init = expr(s.init);
    out->diverge = block(s.diverge);
    return out;
  }
  // No hook is called for the nested item; the new statement holds whatever the copy of `s` holds.
  Stmt* node(const StmtItem& s) { return arena_.make<StmtItem>(s); }
  Stmt* node(const StmtExpr& s) {
    auto* out = arena_.make<StmtExpr>(s);
    out->expr = expr(s.expr);
    return out;
  }
  Stmt* node(const StmtEmpty& s) { return arena_.make<StmtEmpty>(s); }

  Fold& f_;
  Arena& arena_;
};

// The order is that of the source: binder, parameters, return type, body. A parameter without a
// written type, or a closure without a return type, keeps a null `type`.
void ExprRebuild::node(ExprClosure& e) {
  if (e.binder) e.binder = f_.fold_bound_lifetimes(*e.binder);
  e.params = punctuated(e.params, [&](const ClosureParam& param) {
    ClosureParam folded = param;
    folded.pat = pat(param.pat);
    folded.type = type(param.type);
    return folded;
  });
  e.output.type = type(e.output.type);
  e.body = expr(e.body);
}

void ExprRebuild::node(ExprMatch& e) {
  e.expr = expr(e.expr);
  // Each arm starts as a copy, so the parts not folded here carry over, and then its pattern,
  // optional guard and body are replaced in source order.
  e.arms = list(e.arms, [&](const Arm& arm) {
    Arm folded = arm;
    folded.pat = pat(arm.pat);
    folded.guard = expr(arm.guard);
    folded.body = expr(arm.body);
    return folded;
  });
}

void ExprRebuild::node(ExprStruct& e) {
  e.qself = qself(e.qself);
  e.path = f_.fold_path(e.path);
  e.fields = punctuated(e.fields, [&](const FieldValue& field) {
    FieldValue folded = field;
    // In the shorthand `S { x }` there is no colon and the name is not written twice, so only the
    // value is folded and the member keeps its name. In `S { x: a }` both the member and the value
    // reach the hooks.
    if (field.colon.present()) folded.member = ident(field.member);
    folded.value = expr(field.value);
    return folded;
  });
  e.rest = expr(e.rest);
}

void ExprRebuild::node(PatStruct& p) {
  p.qself = qself(p.qself);
  p.path = f_.fold_path(p.path);
  p.fields = punctuated(p.fields, [&](const FieldPat& field) {
    FieldPat folded = field;
    // The same rule as for struct expressions: without a colon, the field's name goes through the
    // hooks only as part of its pattern.
    if (field.colon.present()) folded.member = ident(field.member);
    folded.pat = pat(field.pat);
    return folded;
  });
}

Expr* ExprRebuild::copy_of(const Expr& e) {
  // The kind tag selects the concrete type, so the whole derived node is copied rather than just
  // its `Expr` part. The tag must therefore match the node's real type.
  switch (e.kind) {
#define TETHER_COPY_EXPR(kind, node_type, ...) \
  case ExprKind::kind: return arena_.make<node_type>(static_cast<const node_type&>(e));
    TETHER_EXPR_KINDS(TETHER_COPY_EXPR)
#undef TETHER_COPY_EXPR
  }
  // Reached only for a kind that the table does not list. `fold_expr` dereferences the result
  // unchecked, so a new kind has to be added to the table.
  return nullptr;
}

Pat* ExprRebuild::copy_of(const Pat& p) {
  switch (p.kind) {
#define TETHER_COPY_PAT(kind, node_type) \
  case PatKind::kind: return arena_.make<node_type>(static_cast<const node_type&>(p));
    TETHER_PAT_KINDS(TETHER_COPY_PAT)
#undef TETHER_COPY_PAT
  }
  return nullptr;
}

void ExprRebuild::fold_children(Expr& e) {
  switch (e.kind) {
// The cast gives overload resolution the concrete type, which picks the matching `node`. A kind
// listed in the table without such an overload fails to compile here.
#define TETHER_FOLD_EXPR(kind, node_type, ...) \
  case ExprKind::kind: return node(static_cast<node_type&>(e));
    TETHER_EXPR_KINDS(TETHER_FOLD_EXPR)
#undef TETHER_FOLD_EXPR
  }
}

void ExprRebuild::fold_children(Pat& p) {
  switch (p.kind) {
#define TETHER_FOLD_PAT(kind, node_type) \
  case PatKind::kind: return node(static_cast<node_type&>(p));
    TETHER_PAT_KINDS(TETHER_FOLD_PAT)
#undef TETHER_FOLD_PAT
  }
}

Stmt* ExprRebuild::of(const Stmt& s) {
  switch (s.kind) {
#define TETHER_FOLD_STMT(kind, node_type) \
  case StmtKind::kind: return node(static_cast<const node_type&>(s));
    TETHER_STMT_KINDS(TETHER_FOLD_STMT)
#undef TETHER_FOLD_STMT
  }
  return nullptr;
}

Block* ExprRebuild::of(const Block& node) {
  Block* out = arena_.make<Block>(node);
  // The statements are dereferenced without a null test, so the list must not hold null pointers.
  out->stmts = list(node.stmts, [&](const Stmt* stmt) { return f_.fold_stmt(*stmt); });
  return out;
}

}  // namespace

Expr* Fold::fold_expr(const Expr& node) {
  // The test is by address: it holds only if the chain loop has just passed this very node. The
  // field is cleared at once, so that nothing folded below can match it. An override that passes
  // the base some other link gets a separate, complete chain fold.
  const bool handed_back = &node == chain_expected_;
  chain_expected_ = nullptr;
  ExprRebuild rebuild(*this, arena());
  Expr* copy = rebuild.copy_of(node);
  if (!is_chain_link(node)) {
    rebuild.fold_children(*copy);
    return copy;
  }
  if (!handed_back) return fold_chain(copy);
  chain_links_.push_back(copy);
  // Tells the loop which copy to descend into. The copy goes back with its left slot still
  // pointing at the original operand.
  chain_next_ = copy;
  return copy;
}

// Folds the left operands down the chain through the hook, each into the
// slot of the copy above it, then the other children of each copy from
// the innermost out, which is source order. A chain met while folding
// those children runs a loop of its own.
Expr* Fold::fold_chain(Expr* outermost) {
  const Expr* const saved_expected = chain_expected_;
  // An override may fold another expression after the base has set `chain_next_` for the enclosing
  // loop. Without this save and restore, that loop would lose its next link.
  Expr* const saved_next = chain_next_;
  // `chain_links_` is one stack shared by nested chains. Entries below `base` belong to chains
  // still in progress and must not be popped here.
  const size_t base = chain_links_.size();
  chain_links_.push_back(outermost);
  // For `a + b + c` the first turn copies `a + b` into the outer copy's slot, and the second folds
  // `a`, which is no link, so the loop ends. The stack then yields `a + b`, folding `b`, and the
  // outer link, folding `c`.
  for (Expr* link = outermost; link != nullptr && chain_left(*link) != nullptr;) {
    Expr*& slot = chain_left(*link);
    // Stays null if the operand is not a link or an override never calls the base for it, which
    // ends the descent.
    chain_next_ = nullptr;
    chain_expected_ = slot;
    slot = fold_expr(*slot);
    // An override may return without calling the base. Were the address left behind, a later fold
    // of that node would be taken for a call from this loop, and its children would not be folded
    // at once.
    chain_expected_ = nullptr;
    // Follows the copy the base made, not `slot`, because an override may have wrapped it in
    // another node.
    link = chain_next_;
  }
  while (chain_links_.size() > base) {
    Expr* link = chain_links_.back();
    // Popped before its children are folded: a nested chain takes the current size as its base and
    // returns the stack to that height.
    chain_links_.pop_back();
    ExprRebuild(*this, arena()).fold_children(*link);
  }
  chain_expected_ = saved_expected;
  chain_next_ = saved_next;
  return outermost;
}

// Patterns have no chain loop, so each level of nesting costs a recursion through the hook.
Pat* Fold::fold_pat(const Pat& node) {
  ExprRebuild rebuild(*this, arena());
  Pat* copy = rebuild.copy_of(node);
  rebuild.fold_children(*copy);
  return copy;
}

Stmt* Fold::fold_stmt(const Stmt& node) { return ExprRebuild(*this, arena()).of(node); }
Block* Fold::fold_block(const Block& node) { return ExprRebuild(*this, arena()).of(node); }

Label Fold::fold_label(Label node) {
  // The name goes through the lifetime hook, so an override that renames lifetimes also renames
  // labels. The check covers callers that reach this hook directly with an absent label.
  if (node.name.present()) node.name = fold_lifetime(node.name);
  return node;
}

}  // namespace tether
