// The read-only traversal over expressions, blocks, statements and patterns.
// A node's children are visited in source order; attributes and nested
// items are not entered. Each node kind has its `ExprChildren::node`, and
// `of` dispatches over the kind tables of ast.h; a chain link's `node`
// visits the children after its left operand, which the chain loop visits.
#include "syntax/expr_chain.h"
#include "syntax/visit.h"

namespace tether {

namespace {

// Walks the children of one node, dispatching back through the hooks.
class ExprChildren {
 public:
  explicit ExprChildren(Visit& v) : v_(v) {}

  // A null child is skipped here, so the `node` overloads can pass optional parts, such as the
  // value of a `break` or the guard of an arm, without a test of their own.
  void expr(const Expr* e) {
    if (e) v_.visit_expr(*e);
  }
  void pat(const Pat* p) {
    if (p) v_.visit_pat(*p);
  }
  void block(const Block* b) {
    if (b) v_.visit_block(*b);
  }
  void type(const Type* t) {
    if (t) v_.visit_type(*t);
  }
  // Lifetimes, labels and identifiers are held by value, so `present()` does the work that the
  // null test does for pointers.
  void lifetime(const Lifetime& l) {
    if (l.present()) v_.visit_lifetime(l);
  }
  void label(const Label& l) {
    if (l.name.present()) v_.visit_label(l);
  }
  void ident(const Ident& i) {
    if (i.present()) v_.visit_ident(i);
  }
  void exprs(const Punctuated<Expr*>& list) {
    for (const auto& pair : list.pairs) expr(pair.value);
  }
  void pats(const Punctuated<Pat*>& list) {
    for (const auto& pair : list.pairs) pat(pair.value);
  }
  void qualified(const QSelf* qself, const Path& path) {
    if (qself) v_.visit_qself(*qself);
    v_.visit_path(path);
  }

  // The children of the node; of a chain link, those after its left operand.
  void of(const Expr& node);
  void of(const Pat& node);
  void of(const Stmt& node);

 private:
  // Chain links.
  void node(const ExprAwait&) {}
  // The left operand is left out because the chain loop sends it through the hook; visiting it
  // here too would report it twice.
  void node(const ExprBinary& e) { expr(e.right); }
  void node(const ExprCall& e) { exprs(e.args); }
  void node(const ExprCast& e) { type(e.type); }
  void node(const ExprField& e) { ident(e.member); }
  void node(const ExprIndex& e) { expr(e.index); }
  // The receiver is the left operand, so the children start at the method name: `x.f::<T>(y)`
  // gives `f`, the argument list holding `T`, then `y`.
  void node(const ExprMethodCall& e) {
    ident(e.method);
    if (e.turbofish) v_.visit_angle_bracketed_args(*e.turbofish);
    exprs(e.args);
  }
  void node(const ExprTry&) {}

  void node(const ExprArray& e) { exprs(e.elems); }
  void node(const ExprAssign& e) {
    expr(e.left);
    expr(e.right);
  }
  void node(const ExprAsync& e) { block(e.block); }
  void node(const ExprBlock& e) {
    label(e.label);
    block(e.block);
  }
  void node(const ExprBreak& e) {
    lifetime(e.label);
    expr(e.value);
  }
  void node(const ExprClosure& e);
  void node(const ExprConst& e) { block(e.block); }
  void node(const ExprContinue& e) { lifetime(e.label); }
  void node(const ExprForLoop& e) {
    label(e.label);
    pat(e.pat);
    expr(e.iter);
    block(e.body);
  }
  void node(const ExprGroup& e) { expr(e.expr); }
  // The else branch is an expression, so in `if a {} else if b {}` the second `if` reaches the
  // hook as a node of its own, nested in the first.
  void node(const ExprIf& e) {
    expr(e.cond);
    block(e.then_branch);
    expr(e.else_branch);
  }
  void node(const ExprInfer&) {}
  void node(const ExprLet& e) {
    pat(e.pat);
    expr(e.expr);
  }
  void node(const ExprLit&) {}
  void node(const ExprLoop& e) {
    label(e.label);
    block(e.body);
  }
  void node(const ExprMacro& e) { v_.visit_macro(e.mac); }
  void node(const ExprMatch& e) {
    expr(e.expr);
    for (const Arm& arm : e.arms) {
      pat(arm.pat);
      expr(arm.guard);
      expr(arm.body);
    }
  }
  void node(const ExprParen& e) { expr(e.expr); }
  void node(const ExprPath& e) { qualified(e.qself, e.path); }
  void node(const ExprRange& e) {
    expr(e.start);
    expr(e.end);
  }
  void node(const ExprRawAddr& e) { expr(e.expr); }
  void node(const ExprReference& e) { expr(e.expr); }
  void node(const ExprRepeat& e) {
    expr(e.expr);
    expr(e.len);
  }
  void node(const ExprReturn& e) { expr(e.value); }
  // A field without a colon is shorthand, and its name is not reported as a member: `S { a: 1, b
  // }` gives the identifier `a`, then `1`, then just the value held for `b`.
  void node(const ExprStruct& e) {
    qualified(e.qself, e.path);
    for (const auto& pair : e.fields.pairs) {
      if (pair.value.colon.present()) ident(pair.value.member);
      expr(pair.value.value);
    }
    expr(e.rest);
  }
  void node(const ExprTryBlock& e) { block(e.block); }
  void node(const ExprTuple& e) { exprs(e.elems); }
  void node(const ExprUnary& e) { expr(e.expr); }
  void node(const ExprUnsafe& e) { block(e.block); }
  void node(const ExprWhile& e) {
    label(e.label);
    expr(e.cond);
    block(e.body);
  }
  void node(const ExprYield& e) { expr(e.value); }

  void node(const PatConst& p) { block(p.block); }
  void node(const PatIdent& p) {
    ident(p.ident);
    pat(p.subpat);
  }
  void node(const PatLit& p) { expr(p.expr); }
  void node(const PatMacro& p) { v_.visit_macro(p.mac); }
  void node(const PatOr& p) { pats(p.cases); }
  void node(const PatParen& p) { pat(p.pat); }
  void node(const PatPath& p) { qualified(p.qself, p.path); }
  void node(const PatRange& p) {
    expr(p.start);
    expr(p.end);
  }
  void node(const PatReference& p) { pat(p.pat); }
  void node(const PatRest&) {}
  void node(const PatSlice& p) { pats(p.elems); }
  // Shorthand works as in struct expressions: `S { a: x, b }` gives `a` and the pattern `x`, then
  // just the pattern held for `b`.
  void node(const PatStruct& p) {
    qualified(p.qself, p.path);
    for (const auto& pair : p.fields.pairs) {
      if (pair.value.colon.present()) ident(pair.value.member);
      pat(pair.value.pat);
    }
  }
  void node(const PatTuple& p) { pats(p.elems); }
  void node(const PatTupleStruct& p) {
    qualified(p.qself, p.path);
    pats(p.elems);
  }
  void node(const PatType& p) {
    pat(p.pat);
    type(p.type);
  }
  void node(const PatWild&) {}

  void node(const Local& s) {
    pat(s.pat);
    expr(s.init);
    block(s.diverge);
  }
  void node(const StmtItem&) {}
  void node(const StmtExpr& s) { expr(s.expr); }
  void node(const StmtEmpty&) {}

  Visit& v_;
};

// Each parameter's type follows its own pattern, so `|a: A, b: B|` gives `a`, `A`, `b`, `B`.
void ExprChildren::node(const ExprClosure& e) {
  if (e.binder) v_.visit_bound_lifetimes(*e.binder);
  for (const auto& pair : e.params.pairs) {
    pat(pair.value.pat);
    type(pair.value.type);
  }
  type(e.output.type);
  expr(e.body);
}

// The cast relies on `kind` naming the node's real type; that static type then picks the `node`
// overload. There is no default case, so a kind outside the table visits nothing.
void ExprChildren::of(const Expr& e) {
  switch (e.kind) {
#define TETHER_VISIT_EXPR(kind, node_type, ...) \
  case ExprKind::kind: return node(static_cast<const node_type&>(e));
    TETHER_EXPR_KINDS(TETHER_VISIT_EXPR)
#undef TETHER_VISIT_EXPR
  }
}

void ExprChildren::of(const Pat& p) {
  switch (p.kind) {
#define TETHER_VISIT_PAT(kind, node_type) \
  case PatKind::kind: return node(static_cast<const node_type&>(p));
    TETHER_PAT_KINDS(TETHER_VISIT_PAT)
#undef TETHER_VISIT_PAT
  }
}

void ExprChildren::of(const Stmt& s) {
  switch (s.kind) {
#define TETHER_VISIT_STMT(kind, node_type) \
  case StmtKind::kind: return node(static_cast<const node_type&>(s));
    TETHER_STMT_KINDS(TETHER_VISIT_STMT)
#undef TETHER_VISIT_STMT
  }
}

}  // namespace

void Visit::visit_expr(const Expr& node) {
  // The chain loop marks its next operand by address. The mark is cleared at once, so that
  // expressions visited below this node are not mistaken for the operand. If an override visits
  // another expression before calling the base, the mark is gone too; its link then runs a chain
  // loop of its own, and the outer loop stops there.
  const bool handed_back = &node == chain_expected_;
  chain_expected_ = nullptr;
  if (!is_chain_link(node)) return ExprChildren(*this).of(node);
  if (!handed_back) return visit_chain(node);
  // A handed-back link is queued without descending, which keeps the call depth flat however long
  // the chain is.
  chain_links_.push_back(&node);
  chain_next_ = chain_left(node);
}

// Visits the left operands down the chain through the hook, then the other
// children of each link from the innermost out, which is source order. A
// chain met while visiting those children runs a loop of its own.
void Visit::visit_chain(const Expr& outermost) {
  const Expr* const saved_expected = chain_expected_;
  // An override may visit another chain after its base call has set `chain_next_`; without this
  // restore the outer loop would lose its place.
  const Expr* const saved_next = chain_next_;
  // Nested chains share one stack, and each drains just the entries above its own base.
  const size_t base = chain_links_.size();
  chain_links_.push_back(&outermost);
  // For `1 + 2 + 3` the outer sum is queued, then `1 + 2` is visited and queued, then `1` is
  // visited and ends the loop. The stack then gives `2` and `3`.
  for (const Expr* operand = chain_left(outermost); operand != nullptr;) {
    // The reset makes an override that does not call the base end the descent: its link is not
    // queued, so its children are skipped, while the links already queued still get theirs.
    chain_next_ = nullptr;
    chain_expected_ = operand;
    visit_expr(*operand);
    chain_expected_ = nullptr;
    operand = chain_next_;
  }
  while (chain_links_.size() > base) {
    const Expr* link = chain_links_.back();
    // The link is popped before its children are visited, since a chain among them pushes onto
    // this same stack.
    chain_links_.pop_back();
    ExprChildren(*this).of(*link);
  }
  chain_expected_ = saved_expected;
  chain_next_ = saved_next;
}

void Visit::visit_pat(const Pat& node) { ExprChildren(*this).of(node); }

void Visit::visit_stmt(const Stmt& node) { ExprChildren(*this).of(node); }

void Visit::visit_block(const Block& node) {
  for (const Stmt* stmt : node.stmts) visit_stmt(*stmt);
}

// A label also reaches `visit_lifetime`, so an override of that hook sees the `'a` of `'a: loop`
// as well as that of `break 'a`.
void Visit::visit_label(const Label& node) { visit_lifetime(node.name); }

}  // namespace tether
