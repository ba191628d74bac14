// Printing of expressions, blocks, statements and patterns. Each node kind
// has its `print_node`; `print` dispatches over the kind tables of ast.h.
// A chain link's `print_node` prints what the link adds after its left
// operand, which the chain loop in `print(const Expr&)` has printed.

#include "syntax/expr_chain.h"
#include "syntax/print_internal.h"

namespace tether {

// Parts without a public printer of their own; found by print_punctuated.
static void print(const ClosureParam& node, TokenStream& out);
static void print(const FieldValue& node, TokenStream& out);
static void print(const FieldPat& node, TokenStream& out);
static void print(const Arm& node, TokenStream& out);

namespace {

// Loops and blocks call this unconditionally, so the name alone decides: with no name the colon is
// left out too, and the output starts at the keyword or the brace.
void print_label(const Label& node, TokenStream& out) {
  if (!node.name.present()) return;
  print(node.name, out);
  print(node.colon, out);
}

// A null qself prints nothing. Otherwise the QSelf prints everything through its `>`, trait path
// included, so `path` must hold only what follows: for `<T as Trait>::Item` that is `::Item`, the
// `::` being its leading colon.
void print_qualified(const QSelf* qself, const Path& path, TokenStream& out) {
  print(qself, out);
  print(path, out);
}

// `inside` takes no arguments and must write to the same `out`, since its tokens land in the group
// only while that group is open. `fallback` matters only when `delim` is absent; a present one
// brings its own delimiter.
template <class T>
void print_in(const Delim& delim, Delimiter fallback, const T& inside, TokenStream& out) {
  // The returned header identifies this group to close_delim. Groups opened by `inside` are closed
  // before it returns, which keeps the nesting balanced.
  const uint32_t group = open_delim(delim, fallback, out);
  inside();
  close_delim(group, out);
}

// An empty list still opens and closes its group, so a call without arguments prints `f()` and not
// `f`.
template <class T>
void print_punctuated_in(const Delim& delim, Delimiter fallback, const Punctuated<T>& list, TokenStream& out) {
  print_in(
      delim, fallback, [&] { print_punctuated(list, out); }, out);
}

// Covers both named members and tuple positions: `s.len` has the identifier, `s.0` only the index.
void print_member(const Ident& member, const Literal& index, TokenStream& out) {
  if (member.present()) {
    print(member, out);
  } else {
    print(index, out);
  }
}

// ------------------------------------------------------ chain links --

void print_node(const ExprAwait& e, TokenStream& out) {
  print(e.dot, out);
  print(e.await_kw, out);
}

// The right operand goes through the full `print`, so a chain inside it runs its own loop. No
// parentheses are added for precedence; they appear only where the tree holds an ExprParen or
// ExprGroup.
void print_node(const ExprBinary& e, TokenStream& out) {
  print(e.op, out);
  print(e.right, out);
}

void print_node(const ExprCall& e, TokenStream& out) {
  print_punctuated_in(e.paren, Delimiter::Parenthesis, e.args, out);
}

void print_node(const ExprCast& e, TokenStream& out) {
  print(e.as_kw, out);
  print(e.type, out);
}

void print_node(const ExprField& e, TokenStream& out) {
  print(e.dot, out);
  print_member(e.member, e.index, out);
}

void print_node(const ExprIndex& e, TokenStream& out) {
  print_in(
      e.bracket, Delimiter::Bracket, [&] { print(e.index, out); }, out);
}

// The turbofish brings its own `::`, as in `x.parse::<u8>()`. Without one the argument group
// directly follows the method name.
void print_node(const ExprMethodCall& e, TokenStream& out) {
  print(e.dot, out);
  print(e.method, out);
  print(e.turbofish, out);
  print_punctuated_in(e.paren, Delimiter::Parenthesis, e.args, out);
}

void print_node(const ExprTry& e, TokenStream& out) { print(e.question, out); }

// ------------------------------------------------ other expressions --

void print_node(const ExprArray& e, TokenStream& out) {
  print_punctuated_in(e.bracket, Delimiter::Bracket, e.elems, out);
}

// Prints its left side itself, so this kind must not count as a chain link, or the loop in
// `print(const Expr&)` would print the left side a second time.
void print_node(const ExprAssign& e, TokenStream& out) {
  print(e.left, out);
  print(e.eq, out);
  print(e.right, out);
}

void print_node(const ExprAsync& e, TokenStream& out) {
  print(e.async_kw, out);
  print(e.move_kw, out);
  print(e.block, out);
}

void print_node(const ExprBlock& e, TokenStream& out) {
  print_label(e.label, out);
  print(e.block, out);
}

// The label prints bare here, as in `break 'a 1`, without the colon that print_label adds where a
// label is declared.
void print_node(const ExprBreak& e, TokenStream& out) {
  print(e.break_kw, out);
  print(e.label, out);
  print(e.value, out);
}

// Qualifiers print in the order Rust's grammar fixes: `for<'a>`, `const`, `static`, `async`,
// `move`. The bars are separate tokens around the parameters and not a group, so print_in does not
// fit. The output adds nothing when the closure states no return type.
void print_node(const ExprClosure& e, TokenStream& out) {
  print(e.binder, out);
  print(e.const_kw, out);
  print(e.static_kw, out);
  print(e.async_kw, out);
  print(e.move_kw, out);
  print(e.first_bar, out);
  print_punctuated(e.params, out);
  print(e.second_bar, out);
  print(e.output, out);
  print(e.body, out);
}

void print_node(const ExprConst& e, TokenStream& out) {
  print(e.const_kw, out);
  print(e.block, out);
}

void print_node(const ExprContinue& e, TokenStream& out) {
  print(e.continue_kw, out);
  print(e.label, out);
}

void print_node(const ExprForLoop& e, TokenStream& out) {
  print_label(e.label, out);
  print(e.for_kw, out);
  print(e.pat, out);
  print(e.in_kw, out);
  print(e.iter, out);
  print(e.body, out);
}

// A None group has no visible delimiters but keeps its content together as one operand. With `a +
// b` in the group, multiplying it by `c` still means `(a + b) * c`; printed flat, the tokens would
// read as `a + b * c`.
void print_node(const ExprGroup& e, TokenStream& out) {
  print_in(
      e.group, Delimiter::None, [&] { print(e.expr, out); }, out);
}

// Without an else, both the keyword and the branch print nothing, so no test is needed here.
void print_node(const ExprIf& e, TokenStream& out) {
  print(e.if_kw, out);
  print(e.cond, out);
  print(e.then_branch, out);
  print(e.else_kw, out);
  print(e.else_branch, out);
}

void print_node(const ExprInfer& e, TokenStream& out) { print(e.underscore, out); }

void print_node(const ExprLet& e, TokenStream& out) {
  print(e.let_kw, out);
  print(e.pat, out);
  print(e.eq, out);
  print(e.expr, out);
}

// A node holding a word prints only that word; `lit` is consulted only when there is none, so one
// expression never yields both tokens.
void print_node(const ExprLit& e, TokenStream& out) {
  if (e.word.present()) {
    print(e.word, out);
  } else {
    print(e.lit, out);
  }
}

void print_node(const ExprLoop& e, TokenStream& out) {
  print_label(e.label, out);
  print(e.loop_kw, out);
  print(e.body, out);
}

void print_node(const ExprMacro& e, TokenStream& out) { print(e.mac, out); }

// Arms go through print_all and not print_punctuated because each Arm holds and prints its own
// comma.
void print_node(const ExprMatch& e, TokenStream& out) {
  print(e.match_kw, out);
  print(e.expr, out);
  print_in(
      e.brace, Delimiter::Brace, [&] { print_all(e.arms, out); }, out);
}

void print_node(const ExprParen& e, TokenStream& out) {
  print_in(
      e.paren, Delimiter::Parenthesis, [&] { print(e.expr, out); }, out);
}

void print_node(const ExprPath& e, TokenStream& out) { print_qualified(e.qself, e.path, out); }

// Either end may be null, which gives `..`, `a..` and `..b` from the same three calls. The start
// is printed here, so a range must not be a chain link either.
void print_node(const ExprRange& e, TokenStream& out) {
  print(e.start, out);
  print(e.limits, out);
  print(e.end, out);
}

void print_node(const ExprRawAddr& e, TokenStream& out) {
  print(e.ampersand, out);
  print(e.raw_kw, out);
  print(e.mutability, out);
  print(e.expr, out);
}

void print_node(const ExprReference& e, TokenStream& out) {
  print(e.ampersand, out);
  print(e.mut_kw, out);
  print(e.expr, out);
}

// The `;` is what separates a repeat from a list: `[0; 4]` is one element and a length, while
// ExprArray prints `[0, 4]` as two elements.
void print_node(const ExprRepeat& e, TokenStream& out) {
  print_in(
      e.bracket, Delimiter::Bracket,
      [&] {
        print(e.expr, out);
        print(e.semi, out);
        print(e.len, out);
      },
      out);
}

void print_node(const ExprReturn& e, TokenStream& out) {
  print(e.return_kw, out);
  print(e.value, out);
}

// The comma before `..` is the separator stored with the last field. `S { a: 1, ..d }` prints the
// pair `a: 1` and `,`, then `..`, then `d`; with no rest, the last two calls print nothing.
void print_node(const ExprStruct& e, TokenStream& out) {
  print_qualified(e.qself, e.path, out);
  print_in(
      e.brace, Delimiter::Brace,
      [&] {
        print_punctuated(e.fields, out);
        print(e.dot_dot, out);
        print(e.rest, out);
      },
      out);
}

void print_node(const ExprTryBlock& e, TokenStream& out) {
  print(e.try_kw, out);
  print(e.block, out);
}

// A one-element tuple keeps its comma as that element's separator. `(a,)` must not lose it, since
// `(a)` is only a parenthesized expression.
void print_node(const ExprTuple& e, TokenStream& out) {
  print_punctuated_in(e.paren, Delimiter::Parenthesis, e.elems, out);
}

void print_node(const ExprUnary& e, TokenStream& out) {
  print(e.op, out);
  print(e.expr, out);
}

void print_node(const ExprUnsafe& e, TokenStream& out) {
  print(e.unsafe_kw, out);
  print(e.block, out);
}

void print_node(const ExprWhile& e, TokenStream& out) {
  print_label(e.label, out);
  print(e.while_kw, out);
  print(e.cond, out);
  print(e.body, out);
}

void print_node(const ExprYield& e, TokenStream& out) {
  print(e.yield_kw, out);
  print(e.value, out);
}

// --------------------------------------------------------- patterns --

void print_node(const PatConst& p, TokenStream& out) {
  print(p.const_kw, out);
  print(p.block, out);
}

// Order follows `ref mut x @ Some(_)`. A plain binding has only the identifier, and the other
// calls print nothing.
void print_node(const PatIdent& p, TokenStream& out) {
  print(p.by_ref, out);
  print(p.mut_kw, out);
  print(p.ident, out);
  print(p.at, out);
  print(p.subpat, out);
}

void print_node(const PatLit& p, TokenStream& out) { print(p.expr, out); }

void print_node(const PatMacro& p, TokenStream& out) { print(p.mac, out); }

// The leading `|` is optional and is no separator of `cases`, so it has a field and a call of its
// own.
void print_node(const PatOr& p, TokenStream& out) {
  print(p.leading_vert, out);
  print_punctuated(p.cases, out);
}

void print_node(const PatParen& p, TokenStream& out) {
  print_in(
      p.paren, Delimiter::Parenthesis, [&] { print(p.pat, out); }, out);
}

void print_node(const PatPath& p, TokenStream& out) { print_qualified(p.qself, p.path, out); }

void print_node(const PatRange& p, TokenStream& out) {
  print(p.start, out);
  print(p.limits, out);
  print(p.end, out);
}

void print_node(const PatReference& p, TokenStream& out) {
  print(p.ampersand, out);
  print(p.mut_kw, out);
  print(p.pat, out);
}

void print_node(const PatRest& p, TokenStream& out) { print(p.dot_dot, out); }

void print_node(const PatSlice& p, TokenStream& out) {
  print_punctuated_in(p.bracket, Delimiter::Bracket, p.elems, out);
}

// `rest_attrs` belong to the `..` and not to a field, so they print between the last field's comma
// and the `..`, as in `S { a, #[cfg(x)] .. }`.
void print_node(const PatStruct& p, TokenStream& out) {
  print_qualified(p.qself, p.path, out);
  print_in(
      p.brace, Delimiter::Brace,
      [&] {
        print_punctuated(p.fields, out);
        print_all(p.rest_attrs, out);
        print(p.rest, out);
      },
      out);
}

void print_node(const PatTuple& p, TokenStream& out) {
  print_punctuated_in(p.paren, Delimiter::Parenthesis, p.elems, out);
}

void print_node(const PatTupleStruct& p, TokenStream& out) {
  print_qualified(p.qself, p.path, out);
  print_punctuated_in(p.paren, Delimiter::Parenthesis, p.elems, out);
}

void print_node(const PatType& p, TokenStream& out) {
  print(p.pat, out);
  print(p.colon, out);
  print(p.type, out);
}

void print_node(const PatWild& p, TokenStream& out) { print(p.underscore, out); }

// The node's own tokens, without its attributes; a chain link's only
// after its left operand.
void print_kind(const Expr& node, TokenStream& out) {
  // The kind tag must match the node's real type, because static_cast checks nothing at run time.
  // A kind added to the table also needs a print_node overload declared above this switch.
  switch (node.kind) {
// The `...` absorbs further columns of the expression table; printing needs just the kind and the
// node type.
#define TETHER_PRINT_EXPR(kind, node_type, ...) \
  case ExprKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_EXPR_KINDS(TETHER_PRINT_EXPR)
#undef TETHER_PRINT_EXPR
  }
}

}  // namespace

// For `|x|` the colon and type are absent and the pattern prints alone; `|x: u8|` prints all
// three.
static void print(const ClosureParam& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.pat, out);
  print(node.colon, out);
  print(node.type, out);
}

// A shorthand field (`S { x }`) prints its value, which holds the name.
static void print(const FieldValue& node, TokenStream& out) {
  print_all(node.attrs, out);
  // The colon, not the member name, tells the long form from the shorthand. `S { x: 1 }` prints
  // `x`, `:`, `1`; for `S { x }` printing the member as well would give `x x`.
  if (node.colon.present()) {
    print_member(node.member, node.index, out);
    print(node.colon, out);
  }
  print(node.value, out);
}

// In shorthand the pattern already holds the name along with any `ref` or `mut`, so `S { ref x }`
// prints the pattern alone.
static void print(const FieldPat& node, TokenStream& out) {
  print_all(node.attrs, out);
  if (node.colon.present()) {
    print_member(node.member, node.index, out);
    print(node.colon, out);
  }
  print(node.pat, out);
}

// The comma prints only if the arm has one. An arm whose body is a block may lack it, and none is
// added.
static void print(const Arm& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.pat, out);
  print(node.if_kw, out);
  print(node.guard, out);
  print(node.fat_arrow, out);
  print(node.body, out);
  print(node.comma, out);
}

// A chain prints each link's attributes from the outermost in, then the
// innermost operand, then what each link adds, from the innermost out.
void print(const Expr& node, TokenStream& out) {
  // Links are collected in a list instead of by recursion, so a long `a + b + c + ...` does not
  // deepen the stack. For `a.f(b)?` the list becomes the `?` link and then the method call, and
  // the loop ends with `a` as the operand.
  Scratch<const Expr*> links;
  const Expr* operand = &node;
  for (; operand != nullptr && is_chain_link(*operand); operand = chain_left(*operand)) {
    print_all(operand->attrs, out);
    links.push_back(operand);
  }
  // The operand is null when the innermost link has no left side; the links' own tokens still
  // print.
  if (operand != nullptr) {
    print_all(operand->attrs, out);
    print_kind(*operand, out);
  }
  // Walks back from the innermost link: for `a.f(b)?` it adds `.f(b)` and then `?`. Counting from
  // size down to 1 keeps the unsigned index from wrapping below zero.
  for (size_t i = links.size(); i > 0; --i) print_kind(*links[i - 1], out);
}

// Attributes print here once for every pattern kind, so a pattern's print_node must not print them
// again.
void print(const Pat& node, TokenStream& out) {
  print_all(node.attrs, out);
  switch (node.kind) {
#define TETHER_PRINT_PAT(kind, node_type) \
  case PatKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_PAT_KINDS(TETHER_PRINT_PAT)
#undef TETHER_PRINT_PAT
  }
}

// Prints its own attributes because `print(const Stmt&)` does not. A type annotation has no call
// here: it comes out of the pattern when that is a PatType, as in `let x: u8 = 1;`.
static void print_node(const Local& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.let_kw, out);
  print(node.pat, out);
  print(node.eq, out);
  print(node.init, out);
  print(node.else_kw, out);
  print(node.diverge, out);
  print(node.semi, out);
}

static void print_node(const StmtItem& node, TokenStream& out) { out.append(node.tokens); }

// The semicolon carries meaning: a last expression without one is the block's value, so an absent
// one must stay absent.
static void print_node(const StmtExpr& node, TokenStream& out) {
  print(node.expr, out);
  print(node.semi, out);
}

static void print_node(const StmtEmpty& node, TokenStream& out) { print(node.semi, out); }

void print(const Stmt& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_STMT(kind, node_type) \
  case StmtKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_STMT_KINDS(TETHER_PRINT_STMT)
#undef TETHER_PRINT_STMT
  }
}

// The block's attributes print inside the braces, ahead of the statements, which is where Rust
// expects inner attributes such as `#![allow(x)]`.
void print(const Block& node, TokenStream& out) {
  print_in(
      node.brace, Delimiter::Brace,
      [&] {
        print_all(node.attrs, out);
        print_all(node.stmts, out);
      },
      out);
}

}  // namespace tether
