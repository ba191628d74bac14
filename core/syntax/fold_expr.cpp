// The rewriting traversal over expressions, blocks, statements and patterns.
// Every node is copied and its children replaced by their folded forms, in
// source order; attributes, verbatim tokens and nested items are kept.
#include "syntax/expr_chain.h"
#include "syntax/fold.h"

namespace tether {

namespace {

class Rebuild {
 public:
  Rebuild(Fold& f, Arena& arena) : f_(f), arena_(arena) {}

  template <class N, class Base>
  N* copy(const Base& node) {
    return arena_.make<N>(static_cast<const N&>(node));
  }

  Expr* expr(const Expr* e) { return e ? f_.fold_expr(*e) : nullptr; }
  Pat* pat(const Pat* p) { return p ? f_.fold_pat(*p) : nullptr; }
  Block* block(const Block* b) { return b ? f_.fold_block(*b) : nullptr; }
  Type* type(const Type* t) { return t ? f_.fold_type(*t) : nullptr; }
  Lifetime lifetime(const Lifetime& l) { return l.present() ? f_.fold_lifetime(l) : l; }
  Label label(const Label& l) { return l.name.present() ? f_.fold_label(l) : l; }
  Ident ident(const Ident& i) { return i.present() ? f_.fold_ident(i) : i; }
  QSelf* qself(const QSelf* q) { return q ? f_.fold_qself(*q) : nullptr; }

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

  Expr* of(const Expr& node);
  Pat* of(const Pat& node);
  // A chain link copied as it is, its children still the original ones.
  Expr* copy_link(const Expr& node);
  // Folds, in place, the children of a copied link other than its left operand.
  void fold_chain_rest(Expr& link);
  Stmt of(const Stmt& node);
  Block* of(const Block& node);

 private:
  Expr* closure(const ExprClosure& node);
  Expr* control(const Expr& node);
  Expr* loops(const Expr& node);
  Expr* operators(const Expr& node);
  Expr* rest(const Expr& node);
  Pat* pat_leaf(const Pat& node);
  Pat* pat_compound(const Pat& node);

  Fold& f_;
  Arena& arena_;
};

Expr* Rebuild::closure(const ExprClosure& node) {
  auto* e = copy<ExprClosure>(node);
  if (node.binder) e->binder = f_.fold_bound_lifetimes(*node.binder);
  e->params = punctuated(node.params, [&](const ClosureParam& param) {
    ClosureParam folded = param;
    folded.pat = pat(param.pat);
    folded.type = type(param.type);
    return folded;
  });
  e->output.type = type(node.output.type);
  e->body = expr(node.body);
  return e;
}

// Blocks, branches and jumps.
Expr* Rebuild::control(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Async: {
      auto* e = copy<ExprAsync>(node);
      e->block = block(e->block);
      return e;
    }
    case ExprKind::Const: {
      auto* e = copy<ExprConst>(node);
      e->block = block(e->block);
      return e;
    }
    case ExprKind::TryBlock: {
      auto* e = copy<ExprTryBlock>(node);
      e->block = block(e->block);
      return e;
    }
    case ExprKind::Unsafe: {
      auto* e = copy<ExprUnsafe>(node);
      e->block = block(e->block);
      return e;
    }
    case ExprKind::Block: {
      auto* e = copy<ExprBlock>(node);
      e->label = label(e->label);
      e->block = block(e->block);
      return e;
    }
    case ExprKind::Break: {
      auto* e = copy<ExprBreak>(node);
      e->label = lifetime(e->label);
      e->value = expr(e->value);
      return e;
    }
    case ExprKind::Continue: {
      auto* e = copy<ExprContinue>(node);
      e->label = lifetime(e->label);
      return e;
    }
    case ExprKind::Return: {
      auto* e = copy<ExprReturn>(node);
      e->value = expr(e->value);
      return e;
    }
    case ExprKind::Yield: {
      auto* e = copy<ExprYield>(node);
      e->value = expr(e->value);
      return e;
    }
    case ExprKind::If: {
      auto* e = copy<ExprIf>(node);
      e->cond = expr(e->cond);
      e->then_branch = block(e->then_branch);
      e->else_branch = expr(e->else_branch);
      return e;
    }
    default:
      return loops(node);
  }
}

Expr* Rebuild::loops(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Loop: {
      auto* e = copy<ExprLoop>(node);
      e->label = label(e->label);
      e->body = block(e->body);
      return e;
    }
    case ExprKind::While: {
      auto* e = copy<ExprWhile>(node);
      e->label = label(e->label);
      e->cond = expr(e->cond);
      e->body = block(e->body);
      return e;
    }
    case ExprKind::ForLoop: {
      auto* e = copy<ExprForLoop>(node);
      e->label = label(e->label);
      e->pat = pat(e->pat);
      e->iter = expr(e->iter);
      e->body = block(e->body);
      return e;
    }
    case ExprKind::Match: {
      auto* e = copy<ExprMatch>(node);
      e->expr = expr(e->expr);
      e->arms = list(e->arms, [&](const Arm& arm) {
        Arm folded = arm;
        folded.pat = pat(arm.pat);
        folded.guard = expr(arm.guard);
        folded.body = expr(arm.body);
        return folded;
      });
      return e;
    }
    default:
      return nullptr;
  }
}

Expr* Rebuild::operators(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Assign: {
      auto* e = copy<ExprAssign>(node);
      e->left = expr(e->left);
      e->right = expr(e->right);
      return e;
    }
    case ExprKind::Range: {
      auto* e = copy<ExprRange>(node);
      e->start = expr(e->start);
      e->end = expr(e->end);
      return e;
    }
    case ExprKind::RawAddr: {
      auto* e = copy<ExprRawAddr>(node);
      e->expr = expr(e->expr);
      return e;
    }
    case ExprKind::Reference: {
      auto* e = copy<ExprReference>(node);
      e->expr = expr(e->expr);
      return e;
    }
    case ExprKind::Unary: {
      auto* e = copy<ExprUnary>(node);
      e->expr = expr(e->expr);
      return e;
    }
    case ExprKind::Let: {
      auto* e = copy<ExprLet>(node);
      e->pat = pat(e->pat);
      e->expr = expr(e->expr);
      return e;
    }
    default:
      return nullptr;
  }
}

Expr* Rebuild::copy_link(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Binary: return copy<ExprBinary>(node);
    case ExprKind::Cast: return copy<ExprCast>(node);
    case ExprKind::Await: return copy<ExprAwait>(node);
    case ExprKind::Call: return copy<ExprCall>(node);
    case ExprKind::Field: return copy<ExprField>(node);
    case ExprKind::Index: return copy<ExprIndex>(node);
    case ExprKind::MethodCall: return copy<ExprMethodCall>(node);
    default: return copy<ExprTry>(node);
  }
}

void Rebuild::fold_chain_rest(Expr& link) {
  switch (link.kind) {
    case ExprKind::Binary: {
      auto& e = static_cast<ExprBinary&>(link);
      e.right = expr(e.right);
      return;
    }
    case ExprKind::Cast: {
      auto& e = static_cast<ExprCast&>(link);
      e.type = type(e.type);
      return;
    }
    case ExprKind::Call: {
      auto& e = static_cast<ExprCall&>(link);
      e.args = exprs(e.args);
      return;
    }
    case ExprKind::Field: {
      auto& e = static_cast<ExprField&>(link);
      e.member = ident(e.member);
      return;
    }
    case ExprKind::Index: {
      auto& e = static_cast<ExprIndex&>(link);
      e.index = expr(e.index);
      return;
    }
    case ExprKind::MethodCall: {
      auto& e = static_cast<ExprMethodCall&>(link);
      e.method = ident(e.method);
      if (e.turbofish) e.turbofish = f_.fold_angle_bracketed_args(*e.turbofish);
      e.args = exprs(e.args);
      return;
    }
    default:
      return;  // `.await`, `?`
  }
}

Expr* Rebuild::rest(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Array: {
      auto* e = copy<ExprArray>(node);
      e->elems = exprs(e->elems);
      return e;
    }
    case ExprKind::Tuple: {
      auto* e = copy<ExprTuple>(node);
      e->elems = exprs(e->elems);
      return e;
    }
    case ExprKind::Repeat: {
      auto* e = copy<ExprRepeat>(node);
      e->expr = expr(e->expr);
      e->len = expr(e->len);
      return e;
    }
    case ExprKind::Paren: {
      auto* e = copy<ExprParen>(node);
      e->expr = expr(e->expr);
      return e;
    }
    case ExprKind::Group: {
      auto* e = copy<ExprGroup>(node);
      e->expr = expr(e->expr);
      return e;
    }
    case ExprKind::Path: {
      auto* e = copy<ExprPath>(node);
      e->qself = qself(e->qself);
      e->path = f_.fold_path(e->path);
      return e;
    }
    case ExprKind::Macro: {
      auto* e = copy<ExprMacro>(node);
      e->mac = f_.fold_macro(e->mac);
      return e;
    }
    case ExprKind::Struct: {
      auto* e = copy<ExprStruct>(node);
      e->qself = qself(e->qself);
      e->path = f_.fold_path(e->path);
      e->fields = punctuated(e->fields, [&](const FieldValue& field) {
        FieldValue folded = field;
        if (field.colon.present()) folded.member = ident(field.member);
        folded.value = expr(field.value);
        return folded;
      });
      e->rest = expr(e->rest);
      return e;
    }
    case ExprKind::Lit: return copy<ExprLit>(node);
    case ExprKind::Infer: return copy<ExprInfer>(node);
    case ExprKind::Verbatim: return copy<ExprVerbatim>(node);
    default:
      return nullptr;
  }
}

Expr* Rebuild::of(const Expr& node) {
  if (node.kind == ExprKind::Closure) return closure(static_cast<const ExprClosure&>(node));
  if (Expr* e = control(node)) return e;
  if (Expr* e = operators(node)) return e;
  return rest(node);
}

Pat* Rebuild::pat_leaf(const Pat& node) {
  switch (node.kind) {
    case PatKind::Ident: {
      auto* p = copy<PatIdent>(node);
      p->ident = ident(p->ident);
      p->subpat = pat(p->subpat);
      return p;
    }
    case PatKind::Lit: {
      auto* p = copy<PatLit>(node);
      p->expr = expr(p->expr);
      return p;
    }
    case PatKind::Macro: {
      auto* p = copy<PatMacro>(node);
      p->mac = f_.fold_macro(p->mac);
      return p;
    }
    case PatKind::Path: {
      auto* p = copy<PatPath>(node);
      p->qself = qself(p->qself);
      p->path = f_.fold_path(p->path);
      return p;
    }
    case PatKind::Range: {
      auto* p = copy<PatRange>(node);
      p->start = expr(p->start);
      p->end = expr(p->end);
      return p;
    }
    case PatKind::Const: {
      auto* p = copy<PatConst>(node);
      p->block = block(p->block);
      return p;
    }
    case PatKind::Rest: return copy<PatRest>(node);
    case PatKind::Wild: return copy<PatWild>(node);
    case PatKind::Verbatim: return copy<PatVerbatim>(node);
    default:
      return nullptr;
  }
}

Pat* Rebuild::pat_compound(const Pat& node) {
  switch (node.kind) {
    case PatKind::Or: {
      auto* p = copy<PatOr>(node);
      p->cases = pats(p->cases);
      return p;
    }
    case PatKind::Paren: {
      auto* p = copy<PatParen>(node);
      p->pat = pat(p->pat);
      return p;
    }
    case PatKind::Reference: {
      auto* p = copy<PatReference>(node);
      p->pat = pat(p->pat);
      return p;
    }
    case PatKind::Slice: {
      auto* p = copy<PatSlice>(node);
      p->elems = pats(p->elems);
      return p;
    }
    case PatKind::Struct: {
      auto* p = copy<PatStruct>(node);
      p->qself = qself(p->qself);
      p->path = f_.fold_path(p->path);
      p->fields = punctuated(p->fields, [&](const FieldPat& field) {
        FieldPat folded = field;
        if (field.colon.present()) folded.member = ident(field.member);
        folded.pat = pat(field.pat);
        return folded;
      });
      return p;
    }
    case PatKind::Tuple: {
      auto* p = copy<PatTuple>(node);
      p->elems = pats(p->elems);
      return p;
    }
    case PatKind::TupleStruct: {
      auto* p = copy<PatTupleStruct>(node);
      p->qself = qself(p->qself);
      p->path = f_.fold_path(p->path);
      p->elems = pats(p->elems);
      return p;
    }
    case PatKind::Type: {
      auto* p = copy<PatType>(node);
      p->pat = pat(p->pat);
      p->type = type(p->type);
      return p;
    }
    default:
      return nullptr;
  }
}

Pat* Rebuild::of(const Pat& node) {
  if (Pat* p = pat_leaf(node)) return p;
  return pat_compound(node);
}

Stmt Rebuild::of(const Stmt& node) {
  Stmt out = node;
  if (node.kind == StmtKind::Local) {
    Local* local = arena_.make<Local>(*node.local);
    local->pat = pat(local->pat);
    local->init = expr(local->init);
    local->diverge = block(local->diverge);
    out.local = local;
  } else if (node.kind == StmtKind::Expr) {
    out.expr = expr(node.expr);
  }
  return out;
}

Block* Rebuild::of(const Block& node) {
  Block* out = arena_.make<Block>(node);
  out->stmts = list(node.stmts, [&](const Stmt& stmt) { return f_.fold_stmt(stmt); });
  return out;
}

}  // namespace

Expr* Fold::fold_expr(const Expr& node) {
  const bool handed_back = &node == chain_expected_;
  chain_expected_ = nullptr;
  if (!is_chain_link(node)) return Rebuild(*this, arena()).of(node);
  Expr* copy = Rebuild(*this, arena()).copy_link(node);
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
    Rebuild(*this, arena()).fold_chain_rest(*link);
  }
  chain_expected_ = saved_expected;
  chain_next_ = saved_next;
  return outermost;
}
Pat* Fold::fold_pat(const Pat& node) { return Rebuild(*this, arena()).of(node); }
Stmt Fold::fold_stmt(const Stmt& node) { return Rebuild(*this, arena()).of(node); }
Block* Fold::fold_block(const Block& node) { return Rebuild(*this, arena()).of(node); }

Label Fold::fold_label(Label node) {
  if (node.name.present()) node.name = fold_lifetime(node.name);
  return node;
}

}  // namespace tether
