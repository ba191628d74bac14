// The read-only traversal over expressions, blocks, statements and patterns.
// Children are visited in source order; attributes are not entered.
#include "syntax/expr_chain.h"
#include "syntax/visit.h"

namespace tether {

namespace {

// Walks the children of one node, dispatching back through the hooks.
class Children {
 public:
  explicit Children(Visit& v) : v_(v) {}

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

  void of(const Expr& node);
  void of(const Pat& node);
  // The children of a chain link other than its left operand.
  void chain_rest(const Expr& node);

 private:
  void closure(const ExprClosure& e);
  void control(const Expr& node);
  void operators(const Expr& node);
  void rest(const Expr& node);

  Visit& v_;
};

void Children::closure(const ExprClosure& e) {
  if (e.binder) v_.visit_bound_lifetimes(*e.binder);
  for (const auto& pair : e.params.pairs) {
    pat(pair.value.pat);
    type(pair.value.type);
  }
  type(e.output.type);
  expr(e.body);
}

// Blocks, branches, loops and jumps.
void Children::control(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Async: return block(static_cast<const ExprAsync&>(node).block);
    case ExprKind::Const: return block(static_cast<const ExprConst&>(node).block);
    case ExprKind::TryBlock: return block(static_cast<const ExprTryBlock&>(node).block);
    case ExprKind::Unsafe: return block(static_cast<const ExprUnsafe&>(node).block);
    case ExprKind::Block:
      label(static_cast<const ExprBlock&>(node).label);
      return block(static_cast<const ExprBlock&>(node).block);
    case ExprKind::Break:
      lifetime(static_cast<const ExprBreak&>(node).label);
      return expr(static_cast<const ExprBreak&>(node).value);
    case ExprKind::Continue: return lifetime(static_cast<const ExprContinue&>(node).label);
    case ExprKind::Return: return expr(static_cast<const ExprReturn&>(node).value);
    case ExprKind::Yield: return expr(static_cast<const ExprYield&>(node).value);
    case ExprKind::If: {
      const auto& e = static_cast<const ExprIf&>(node);
      expr(e.cond);
      block(e.then_branch);
      return expr(e.else_branch);
    }
    case ExprKind::Loop:
      label(static_cast<const ExprLoop&>(node).label);
      return block(static_cast<const ExprLoop&>(node).body);
    case ExprKind::While: {
      const auto& e = static_cast<const ExprWhile&>(node);
      label(e.label);
      expr(e.cond);
      return block(e.body);
    }
    case ExprKind::ForLoop: {
      const auto& e = static_cast<const ExprForLoop&>(node);
      label(e.label);
      pat(e.pat);
      expr(e.iter);
      return block(e.body);
    }
    case ExprKind::Match: {
      const auto& e = static_cast<const ExprMatch&>(node);
      expr(e.expr);
      for (const Arm& arm : e.arms) {
        pat(arm.pat);
        expr(arm.guard);
        expr(arm.body);
      }
      return;
    }
    default: return;
  }
}

void Children::operators(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Assign:
      expr(static_cast<const ExprAssign&>(node).left);
      return expr(static_cast<const ExprAssign&>(node).right);
    case ExprKind::Range:
      expr(static_cast<const ExprRange&>(node).start);
      return expr(static_cast<const ExprRange&>(node).end);
    case ExprKind::RawAddr: return expr(static_cast<const ExprRawAddr&>(node).expr);
    case ExprKind::Reference: return expr(static_cast<const ExprReference&>(node).expr);
    case ExprKind::Unary: return expr(static_cast<const ExprUnary&>(node).expr);
    case ExprKind::Let:
      pat(static_cast<const ExprLet&>(node).pat);
      return expr(static_cast<const ExprLet&>(node).expr);
    default: return;
  }
}

void Children::chain_rest(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Binary: return expr(static_cast<const ExprBinary&>(node).right);
    case ExprKind::Cast: return type(static_cast<const ExprCast&>(node).type);
    case ExprKind::Call: return exprs(static_cast<const ExprCall&>(node).args);
    case ExprKind::Field: return ident(static_cast<const ExprField&>(node).member);
    case ExprKind::Index: return expr(static_cast<const ExprIndex&>(node).index);
    case ExprKind::MethodCall: {
      const auto& e = static_cast<const ExprMethodCall&>(node);
      ident(e.method);
      if (e.turbofish) v_.visit_angle_bracketed_args(*e.turbofish);
      return exprs(e.args);
    }
    default: return;  // `.await`, `?`
  }
}

void Children::rest(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Array: return exprs(static_cast<const ExprArray&>(node).elems);
    case ExprKind::Tuple: return exprs(static_cast<const ExprTuple&>(node).elems);
    case ExprKind::Repeat:
      expr(static_cast<const ExprRepeat&>(node).expr);
      return expr(static_cast<const ExprRepeat&>(node).len);
    case ExprKind::Paren: return expr(static_cast<const ExprParen&>(node).expr);
    case ExprKind::Group: return expr(static_cast<const ExprGroup&>(node).expr);
    case ExprKind::Path:
      return qualified(static_cast<const ExprPath&>(node).qself, static_cast<const ExprPath&>(node).path);
    case ExprKind::Macro: return v_.visit_macro(static_cast<const ExprMacro&>(node).mac);
    case ExprKind::Closure: return closure(static_cast<const ExprClosure&>(node));
    case ExprKind::Struct: {
      const auto& e = static_cast<const ExprStruct&>(node);
      qualified(e.qself, e.path);
      for (const auto& pair : e.fields.pairs) {
        if (pair.value.colon.present()) ident(pair.value.member);
        expr(pair.value.value);
      }
      return expr(e.rest);
    }
    default: return;  // literals, `_`, verbatim tokens
  }
}

void Children::of(const Expr& node) {
  control(node);
  operators(node);
  rest(node);
}

void Children::of(const Pat& node) {
  switch (node.kind) {
    case PatKind::Ident:
      ident(static_cast<const PatIdent&>(node).ident);
      return pat(static_cast<const PatIdent&>(node).subpat);
    case PatKind::Lit: return expr(static_cast<const PatLit&>(node).expr);
    case PatKind::Macro: return v_.visit_macro(static_cast<const PatMacro&>(node).mac);
    case PatKind::Or: return pats(static_cast<const PatOr&>(node).cases);
    case PatKind::Paren: return pat(static_cast<const PatParen&>(node).pat);
    case PatKind::Path:
      return qualified(static_cast<const PatPath&>(node).qself, static_cast<const PatPath&>(node).path);
    case PatKind::Range:
      expr(static_cast<const PatRange&>(node).start);
      return expr(static_cast<const PatRange&>(node).end);
    case PatKind::Reference: return pat(static_cast<const PatReference&>(node).pat);
    case PatKind::Slice: return pats(static_cast<const PatSlice&>(node).elems);
    case PatKind::Struct: {
      const auto& p = static_cast<const PatStruct&>(node);
      qualified(p.qself, p.path);
      for (const auto& pair : p.fields.pairs) {
        if (pair.value.colon.present()) ident(pair.value.member);
        pat(pair.value.pat);
      }
      return;
    }
    case PatKind::Tuple: return pats(static_cast<const PatTuple&>(node).elems);
    case PatKind::TupleStruct: {
      const auto& p = static_cast<const PatTupleStruct&>(node);
      qualified(p.qself, p.path);
      return pats(p.elems);
    }
    case PatKind::Type:
      pat(static_cast<const PatType&>(node).pat);
      return type(static_cast<const PatType&>(node).type);
    case PatKind::Const: return block(static_cast<const PatConst&>(node).block);
    default: return;  // `_`, `..`, verbatim tokens
  }
}

}  // namespace

void Visit::visit_expr(const Expr& node) {
  const bool handed_back = &node == chain_expected_;
  chain_expected_ = nullptr;
  if (!is_chain_link(node)) return Children(*this).of(node);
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
    Children(*this).chain_rest(*link);
  }
  chain_expected_ = saved_expected;
  chain_next_ = saved_next;
}
void Visit::visit_pat(const Pat& node) { Children(*this).of(node); }

void Visit::visit_stmt(const Stmt& node) {
  Children c(*this);
  switch (node.kind) {
    case StmtKind::Local:
      c.pat(node.local->pat);
      c.expr(node.local->init);
      c.block(node.local->diverge);
      return;
    case StmtKind::Expr:
      c.expr(node.expr);
      return;
    case StmtKind::Item:
    case StmtKind::Empty:
      return;
  }
}

void Visit::visit_block(const Block& node) {
  for (const Stmt& stmt : node.stmts) visit_stmt(stmt);
}

void Visit::visit_label(const Label& node) { visit_lifetime(node.name); }

}  // namespace tether
