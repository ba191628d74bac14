// Printing of expressions, blocks, statements and patterns.
#include <vector>

#include "syntax/expr_chain.h"
#include "syntax/print_util.h"

namespace tether {

// Parts without a public printer of their own; found by print_punctuated.
static void print(const ClosureParam& node, TokenStream& out);
static void print(const FieldValue& node, TokenStream& out);
static void print(const FieldPat& node, TokenStream& out);
static void print(const Arm& node, TokenStream& out);

namespace {

void print_label(const Label& node, TokenStream& out) {
  if (!node.name.present()) return;
  print(node.name, out);
  print(node.colon, out);
}

void print_qualified(const QSelf* qself, const Path& path, TokenStream& out) {
  print(qself, out);
  print(path, out);
}

template <class T>
void print_in(const Delim& delim, Delimiter fallback, const T& inside, TokenStream& out) {
  const uint32_t group = open_delim(delim, fallback, out);
  inside();
  close_delim(group, out);
}

void print_punctuated_in(const Delim& delim, Delimiter fallback, const Punctuated<Expr*>& list, TokenStream& out) {
  print_in(delim, fallback, [&] { print_punctuated(list, out); }, out);
}

void print_member(const Ident& member, const Literal& index, TokenStream& out) {
  if (member.present()) {
    print(member, out);
  } else {
    print(index, out);
  }
}

void print_loop_like(const Expr& node, TokenStream& out) {
  switch (node.kind) {
    case ExprKind::Loop: {
      const auto& e = static_cast<const ExprLoop&>(node);
      print_label(e.label, out);
      print(e.loop_kw, out);
      print(e.body, out);
      return;
    }
    case ExprKind::While: {
      const auto& e = static_cast<const ExprWhile&>(node);
      print_label(e.label, out);
      print(e.while_kw, out);
      print(e.cond, out);
      print(e.body, out);
      return;
    }
    case ExprKind::ForLoop: {
      const auto& e = static_cast<const ExprForLoop&>(node);
      print_label(e.label, out);
      print(e.for_kw, out);
      print(e.pat, out);
      print(e.in_kw, out);
      print(e.iter, out);
      print(e.body, out);
      return;
    }
    default:
      return;
  }
}

void print_closure(const ExprClosure& e, TokenStream& out) {
  print(e.binder, out);
  print(e.const_kw, out);
  print(e.static_kw, out);
  print(e.async_kw, out);
  print(e.move_kw, out);
  print(e.or1, out);
  print_punctuated(e.params, out);
  print(e.or2, out);
  print(e.output, out);
  print(e.body, out);
}

void print_struct(const ExprStruct& e, TokenStream& out) {
  print_qualified(e.qself, e.path, out);
  print_in(e.brace, Delimiter::Brace, [&] {
    print_punctuated(e.fields, out);
    print(e.dot2, out);
    print(e.rest, out);
  }, out);
}

void print_match(const ExprMatch& e, TokenStream& out) {
  print(e.match_kw, out);
  print(e.expr, out);
  print_in(e.brace, Delimiter::Brace, [&] { print_all(e.arms, out); }, out);
}

void print_if(const ExprIf& e, TokenStream& out) {
  print(e.if_kw, out);
  print(e.cond, out);
  print(e.then_branch, out);
  print(e.else_kw, out);
  print(e.else_branch, out);
}

// Expressions with a keyword and a block.
void print_keyword_block(const Expr& node, TokenStream& out) {
  switch (node.kind) {
    case ExprKind::Async: {
      const auto& e = static_cast<const ExprAsync&>(node);
      print(e.async_kw, out);
      print(e.move_kw, out);
      print(e.block, out);
      return;
    }
    case ExprKind::Const:
      print(static_cast<const ExprConst&>(node).const_kw, out);
      print(static_cast<const ExprConst&>(node).block, out);
      return;
    case ExprKind::TryBlock:
      print(static_cast<const ExprTryBlock&>(node).try_kw, out);
      print(static_cast<const ExprTryBlock&>(node).block, out);
      return;
    case ExprKind::Unsafe:
      print(static_cast<const ExprUnsafe&>(node).unsafe_kw, out);
      print(static_cast<const ExprUnsafe&>(node).block, out);
      return;
    case ExprKind::Block:
      print_label(static_cast<const ExprBlock&>(node).label, out);
      print(static_cast<const ExprBlock&>(node).block, out);
      return;
    default:
      return;
  }
}

// Expressions that end in an optional label or value.
void print_jump(const Expr& node, TokenStream& out) {
  switch (node.kind) {
    case ExprKind::Break: {
      const auto& e = static_cast<const ExprBreak&>(node);
      print(e.break_kw, out);
      if (e.label.present()) print(e.label, out);
      print(e.value, out);
      return;
    }
    case ExprKind::Continue: {
      const auto& e = static_cast<const ExprContinue&>(node);
      print(e.continue_kw, out);
      if (e.label.present()) print(e.label, out);
      return;
    }
    case ExprKind::Return:
      print(static_cast<const ExprReturn&>(node).return_kw, out);
      print(static_cast<const ExprReturn&>(node).value, out);
      return;
    case ExprKind::Yield:
      print(static_cast<const ExprYield&>(node).yield_kw, out);
      print(static_cast<const ExprYield&>(node).value, out);
      return;
    default:
      return;
  }
}

// Operators: unary, assignment, range, references.
void print_operator(const Expr& node, TokenStream& out) {
  switch (node.kind) {
    case ExprKind::Assign: {
      const auto& e = static_cast<const ExprAssign&>(node);
      print(e.left, out);
      print(e.eq, out);
      print(e.right, out);
      return;
    }
    case ExprKind::Range: {
      const auto& e = static_cast<const ExprRange&>(node);
      print(e.start, out);
      print(e.limits, out);
      print(e.end, out);
      return;
    }
    case ExprKind::RawAddr: {
      const auto& e = static_cast<const ExprRawAddr&>(node);
      print(e.and_, out);
      print(e.raw_kw, out);
      print(e.mutability, out);
      print(e.expr, out);
      return;
    }
    case ExprKind::Reference: {
      const auto& e = static_cast<const ExprReference&>(node);
      print(e.and_, out);
      print(e.mut_kw, out);
      print(e.expr, out);
      return;
    }
    case ExprKind::Unary:
      print(static_cast<const ExprUnary&>(node).op, out);
      print(static_cast<const ExprUnary&>(node).expr, out);
      return;
    default:
      return;
  }
}

// What a chain link prints after its left operand: a binary operator and
// its right operand, a cast's type, or a postfix form.
void print_chain_rest(const Expr& node, TokenStream& out) {
  switch (node.kind) {
    case ExprKind::Binary:
      print(static_cast<const ExprBinary&>(node).op, out);
      print(static_cast<const ExprBinary&>(node).right, out);
      return;
    case ExprKind::Cast:
      print(static_cast<const ExprCast&>(node).as_kw, out);
      print(static_cast<const ExprCast&>(node).type, out);
      return;
    case ExprKind::Await:
      print(static_cast<const ExprAwait&>(node).dot, out);
      print(static_cast<const ExprAwait&>(node).await_kw, out);
      return;
    case ExprKind::Call: {
      const auto& e = static_cast<const ExprCall&>(node);
      print_punctuated_in(e.paren, Delimiter::Parenthesis, e.args, out);
      return;
    }
    case ExprKind::Field: {
      const auto& e = static_cast<const ExprField&>(node);
      print(e.dot, out);
      print_member(e.member, e.index, out);
      return;
    }
    case ExprKind::Index: {
      const auto& e = static_cast<const ExprIndex&>(node);
      print_in(e.bracket, Delimiter::Bracket, [&] { print(e.index, out); }, out);
      return;
    }
    case ExprKind::MethodCall: {
      const auto& e = static_cast<const ExprMethodCall&>(node);
      print(e.dot, out);
      print(e.method, out);
      print(e.turbofish, out);
      print_punctuated_in(e.paren, Delimiter::Parenthesis, e.args, out);
      return;
    }
    case ExprKind::Try:
      print(static_cast<const ExprTry&>(node).question, out);
      return;
    default:
      return;
  }
}

// Literals, paths, groups and the other leaf-like forms.
void print_primary(const Expr& node, TokenStream& out) {
  switch (node.kind) {
    case ExprKind::Array: {
      const auto& e = static_cast<const ExprArray&>(node);
      print_punctuated_in(e.bracket, Delimiter::Bracket, e.elems, out);
      return;
    }
    case ExprKind::Repeat: {
      const auto& e = static_cast<const ExprRepeat&>(node);
      print_in(e.bracket, Delimiter::Bracket, [&] {
        print(e.expr, out);
        print(e.semi, out);
        print(e.len, out);
      }, out);
      return;
    }
    case ExprKind::Tuple: {
      const auto& e = static_cast<const ExprTuple&>(node);
      print_punctuated_in(e.paren, Delimiter::Parenthesis, e.elems, out);
      return;
    }
    case ExprKind::Paren: {
      const auto& e = static_cast<const ExprParen&>(node);
      print_in(e.paren, Delimiter::Parenthesis, [&] { print(e.expr, out); }, out);
      return;
    }
    case ExprKind::Group: {
      const auto& e = static_cast<const ExprGroup&>(node);
      print_in(e.group, Delimiter::None, [&] { print(e.expr, out); }, out);
      return;
    }
    case ExprKind::Let: {
      const auto& e = static_cast<const ExprLet&>(node);
      print(e.let_kw, out);
      print(e.pat, out);
      print(e.eq, out);
      print(e.expr, out);
      return;
    }
    case ExprKind::Lit: {
      const auto& e = static_cast<const ExprLit&>(node);
      if (e.word.present()) {
        print(e.word, out);
      } else {
        print(e.lit, out);
      }
      return;
    }
    case ExprKind::Path: {
      const auto& e = static_cast<const ExprPath&>(node);
      print_qualified(e.qself, e.path, out);
      return;
    }
    case ExprKind::Infer:
      print(static_cast<const ExprInfer&>(node).underscore, out);
      return;
    case ExprKind::Macro:
      print(static_cast<const ExprMacro&>(node).mac, out);
      return;
    case ExprKind::Verbatim:
      out.append(static_cast<const ExprVerbatim&>(node).tokens);
      return;
    default:
      return;
  }
}

void print_pat_leaf(const Pat& node, TokenStream& out) {
  switch (node.kind) {
    case PatKind::Ident: {
      const auto& p = static_cast<const PatIdent&>(node);
      print(p.by_ref, out);
      print(p.mut_kw, out);
      print(p.ident, out);
      print(p.at, out);
      print(p.subpat, out);
      return;
    }
    case PatKind::Lit:
      print(static_cast<const PatLit&>(node).expr, out);
      return;
    case PatKind::Macro:
      print(static_cast<const PatMacro&>(node).mac, out);
      return;
    case PatKind::Path: {
      const auto& p = static_cast<const PatPath&>(node);
      print_qualified(p.qself, p.path, out);
      return;
    }
    case PatKind::Range: {
      const auto& p = static_cast<const PatRange&>(node);
      print(p.start, out);
      print(p.limits, out);
      print(p.end, out);
      return;
    }
    case PatKind::Rest:
      print(static_cast<const PatRest&>(node).dot2, out);
      return;
    case PatKind::Wild:
      print(static_cast<const PatWild&>(node).underscore, out);
      return;
    case PatKind::Const:
      print(static_cast<const PatConst&>(node).const_kw, out);
      print(static_cast<const PatConst&>(node).block, out);
      return;
    case PatKind::Verbatim:
      out.append(static_cast<const PatVerbatim&>(node).tokens);
      return;
    default:
      return;
  }
}

void print_pat_compound(const Pat& node, TokenStream& out) {
  switch (node.kind) {
    case PatKind::Or: {
      const auto& p = static_cast<const PatOr&>(node);
      print(p.leading_vert, out);
      print_punctuated(p.cases, out);
      return;
    }
    case PatKind::Paren: {
      const auto& p = static_cast<const PatParen&>(node);
      print_in(p.paren, Delimiter::Parenthesis, [&] { print(p.pat, out); }, out);
      return;
    }
    case PatKind::Reference: {
      const auto& p = static_cast<const PatReference&>(node);
      print(p.and_, out);
      print(p.mut_kw, out);
      print(p.pat, out);
      return;
    }
    case PatKind::Slice: {
      const auto& p = static_cast<const PatSlice&>(node);
      print_in(p.bracket, Delimiter::Bracket, [&] { print_punctuated(p.elems, out); }, out);
      return;
    }
    case PatKind::Struct: {
      const auto& p = static_cast<const PatStruct&>(node);
      print_qualified(p.qself, p.path, out);
      print_in(p.brace, Delimiter::Brace, [&] {
        print_punctuated(p.fields, out);
        print_all(p.rest_attrs, out);
        print(p.rest, out);
      }, out);
      return;
    }
    case PatKind::Tuple: {
      const auto& p = static_cast<const PatTuple&>(node);
      print_in(p.paren, Delimiter::Parenthesis, [&] { print_punctuated(p.elems, out); }, out);
      return;
    }
    case PatKind::TupleStruct: {
      const auto& p = static_cast<const PatTupleStruct&>(node);
      print_qualified(p.qself, p.path, out);
      print_in(p.paren, Delimiter::Parenthesis, [&] { print_punctuated(p.elems, out); }, out);
      return;
    }
    case PatKind::Type: {
      const auto& p = static_cast<const PatType&>(node);
      print(p.pat, out);
      print(p.colon, out);
      print(p.type, out);
      return;
    }
    default:
      return;
  }
}

}  // namespace

static void print(const ClosureParam& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.pat, out);
  print(node.colon, out);
  print(node.type, out);
}

// A shorthand field (`S { x }`) prints its value, which holds the name.
static void print(const FieldValue& node, TokenStream& out) {
  print_all(node.attrs, out);
  if (node.colon.present()) {
    print_member(node.member, node.index, out);
    print(node.colon, out);
  }
  print(node.value, out);
}

static void print(const FieldPat& node, TokenStream& out) {
  print_all(node.attrs, out);
  if (node.colon.present()) {
    print_member(node.member, node.index, out);
    print(node.colon, out);
  }
  print(node.pat, out);
}

static void print(const Arm& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.pat, out);
  print(node.if_kw, out);
  print(node.guard, out);
  print(node.fat_arrow, out);
  print(node.body, out);
  print(node.comma, out);
}

namespace {

void print_single(const Expr& node, TokenStream& out) {
  print_all(node.attrs, out);
  switch (node.kind) {
    case ExprKind::Loop: case ExprKind::While: case ExprKind::ForLoop:
      return print_loop_like(node, out);
    case ExprKind::Closure:
      return print_closure(static_cast<const ExprClosure&>(node), out);
    case ExprKind::Struct:
      return print_struct(static_cast<const ExprStruct&>(node), out);
    case ExprKind::Match:
      return print_match(static_cast<const ExprMatch&>(node), out);
    case ExprKind::If:
      return print_if(static_cast<const ExprIf&>(node), out);
    case ExprKind::Async: case ExprKind::Const: case ExprKind::TryBlock: case ExprKind::Unsafe:
    case ExprKind::Block:
      return print_keyword_block(node, out);
    case ExprKind::Break: case ExprKind::Continue: case ExprKind::Return: case ExprKind::Yield:
      return print_jump(node, out);
    case ExprKind::Assign: case ExprKind::Range: case ExprKind::RawAddr: case ExprKind::Reference:
    case ExprKind::Unary:
      return print_operator(node, out);
    default:
      return print_primary(node, out);
  }
}

}  // namespace

// A chain prints each link's attributes from the outermost in, then the
// innermost operand, then what each link adds, from the innermost out.
void print(const Expr& node, TokenStream& out) {
  if (!is_chain_link(node)) return print_single(node, out);
  std::vector<const Expr*> links;
  const Expr* operand = &node;
  for (; operand != nullptr && is_chain_link(*operand); operand = chain_left(*operand)) {
    print_all(operand->attrs, out);
    links.push_back(operand);
  }
  if (operand != nullptr) print_single(*operand, out);
  for (auto link = links.rbegin(); link != links.rend(); ++link) print_chain_rest(**link, out);
}

void print(const Pat& node, TokenStream& out) {
  print_all(node.attrs, out);
  print_pat_leaf(node, out);
  print_pat_compound(node, out);
}

void print(const Stmt& node, TokenStream& out) {
  switch (node.kind) {
    case StmtKind::Local: {
      const Local& l = *node.local;
      print_all(l.attrs, out);
      print(l.let_kw, out);
      print(l.pat, out);
      print(l.eq, out);
      print(l.init, out);
      print(l.else_kw, out);
      print(l.diverge, out);
      print(l.semi, out);
      return;
    }
    case StmtKind::Item:
      out.append(node.item);
      return;
    case StmtKind::Expr:
      print(node.expr, out);
      print(node.semi, out);
      return;
    case StmtKind::Empty:
      print(node.semi, out);
      return;
  }
}

void print(const Block& node, TokenStream& out) {
  print_in(node.brace, Delimiter::Brace, [&] {
    print_all(node.attrs, out);
    print_all(node.stmts, out);
  }, out);
}

}  // namespace tether
