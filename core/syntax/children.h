// The children of every node struct, written once for both traversals
// (internal to syntax/). `each_child(op, node)` hands `op` each child of the
// node in source order: a type, an expression, a lifetime, a path, a list of
// them, or a part of the node held by value or pointer (an argument, an arm,
// a field), and `op` decides what a child becomes. Visit runs it on a const
// node with an operation that calls each child's hook; Fold runs it on the
// copy it has just made with one that puts each child's fold in its place.
// `Op::Node<N>` is the node as the operation sees it: `const N` or `N`.
//
// Tokens that are no child (keywords, punctuation, literals) are not
// handed over, nor are attributes but those of generic parameters and
// function-type arguments, which Fold copies. A chain link's left operand
// (named by TETHER_EXPR_LINKS) is not among its children either: both
// traversals reach it in their chain loop (expr_chain.h).
#pragma once

#include "syntax/ast.h"

namespace tether {

template <class Op, class N>
using NodeOf = typename Op::template Node<N>;

#define TETHER_CHILDREN(node_type) \
  template <class Op>              \
  void each_child([[maybe_unused]] const Op& op, [[maybe_unused]] NodeOf<Op, node_type>& n)

// ---------------------------------------------------------------- paths --

TETHER_CHILDREN(Path) { op(n.segments); }
TETHER_CHILDREN(PathSegment) {
  op(n.ident);
  op(n.args);
}
TETHER_CHILDREN(QSelf) {
  op(n.self_type);
  op(n.trait_path);
}
TETHER_CHILDREN(AngleBracketedArgs) { op(n.args); }
TETHER_CHILDREN(ParenthesizedArgs) {
  op(n.inputs);
  op(n.output);
}
TETHER_CHILDREN(ReturnType) { op(n.type); }

TETHER_CHILDREN(LifetimeArg) { op(n.lifetime); }
TETHER_CHILDREN(TypeArg) { op(n.type); }
TETHER_CHILDREN(ConstArg) { op(n.expr); }
TETHER_CHILDREN(AssocType) {
  op(n.ident);
  op(n.generics);
  op(n.type);
}
TETHER_CHILDREN(AssocConst) {
  op(n.ident);
  op(n.generics);
  op(n.expr);
}
TETHER_CHILDREN(Constraint) {
  op(n.ident);
  op(n.generics);
  op(n.bounds);
}

// ------------------------------------------------------------ generics --

TETHER_CHILDREN(BoundLifetimes) { op(n.params); }
TETHER_CHILDREN(TraitBound) {
  op(n.binder);
  op(n.path);
}
TETHER_CHILDREN(LifetimeBound) { op(n.lifetime); }
TETHER_CHILDREN(PreciseCapture) { op(n.params); }
TETHER_CHILDREN(CapturedParam) {  // a lifetime or a name, never both
  op(n.lifetime);
  op(n.ident);
}

TETHER_CHILDREN(LifetimeParam) {
  op(n.attrs);
  op(n.lifetime);
  op(n.bounds);
}
TETHER_CHILDREN(TypeParam) {
  op(n.attrs);
  op(n.ident);
  op(n.bounds);
  op(n.default_type);
}
TETHER_CHILDREN(ConstParam) {
  op(n.attrs);
  op(n.ident);
  op(n.type);
  op(n.default_value);
}

TETHER_CHILDREN(LifetimePredicate) {
  op(n.lifetime);
  op(n.bounds);
}
TETHER_CHILDREN(TypePredicate) {
  op(n.binder);
  op(n.bounded);
  op(n.bounds);
}
TETHER_CHILDREN(WhereClause) { op(n.predicates); }
TETHER_CHILDREN(Generics) {
  op(n.params);
  op(n.where_clause);
}

// --------------------------------------------------------------- types --

TETHER_CHILDREN(TypePath) {
  op(n.qself);
  op(n.path);
}
TETHER_CHILDREN(TypeReference) {
  op(n.lifetime);
  op(n.elem);
}
TETHER_CHILDREN(TypePtr) { op(n.elem); }
TETHER_CHILDREN(TypeSlice) { op(n.elem); }
TETHER_CHILDREN(TypeArray) {
  op(n.elem);
  op(n.len);
}
TETHER_CHILDREN(TypeTuple) { op(n.elems); }
TETHER_CHILDREN(TypeParen) { op(n.elem); }
TETHER_CHILDREN(TypeNever) {}
TETHER_CHILDREN(TypeInfer) {}
TETHER_CHILDREN(TypeBareFn) {
  op(n.binder);
  op(n.inputs);
  op(n.variadic);
  op(n.output);
}
TETHER_CHILDREN(BareFnArg) {
  op(n.attrs);
  op(n.name);
  op(n.type);
}
TETHER_CHILDREN(BareVariadic) {
  op(n.attrs);
  op(n.name);
}
TETHER_CHILDREN(TypeTraitObject) { op(n.bounds); }
TETHER_CHILDREN(TypeImplTrait) { op(n.bounds); }
TETHER_CHILDREN(TypeMacro) { op(n.mac); }
TETHER_CHILDREN(TypeGroup) { op(n.elem); }

TETHER_CHILDREN(Lifetime) { op(n.ident); }
TETHER_CHILDREN(Macro) { op(n.path); }  // its tokens are never entered

// --------------------------------------------------------- expressions --

// Chain links: the children after the left operand.
TETHER_CHILDREN(ExprAwait) {}
TETHER_CHILDREN(ExprBinary) { op(n.right); }
TETHER_CHILDREN(ExprCall) { op(n.args); }
TETHER_CHILDREN(ExprCast) { op(n.type); }
TETHER_CHILDREN(ExprField) { op(n.member); }
TETHER_CHILDREN(ExprIndex) { op(n.index); }
TETHER_CHILDREN(ExprMethodCall) {
  op(n.method);
  op(n.turbofish);
  op(n.args);
}
TETHER_CHILDREN(ExprTry) {}

TETHER_CHILDREN(ExprArray) { op(n.elems); }
TETHER_CHILDREN(ExprAssign) {
  op(n.left);
  op(n.right);
}
TETHER_CHILDREN(ExprAsync) { op(n.block); }
TETHER_CHILDREN(ExprBlock) {
  op(n.label);
  op(n.block);
}
TETHER_CHILDREN(ExprBreak) {
  op(n.label);
  op(n.value);
}
TETHER_CHILDREN(ExprClosure) {
  op(n.binder);
  op(n.params);
  op(n.output);
  op(n.body);
}
TETHER_CHILDREN(ClosureParam) {
  op(n.pat);
  op(n.type);
}
TETHER_CHILDREN(ExprConst) { op(n.block); }
TETHER_CHILDREN(ExprContinue) { op(n.label); }
TETHER_CHILDREN(ExprForLoop) {
  op(n.label);
  op(n.pat);
  op(n.iter);
  op(n.body);
}
TETHER_CHILDREN(ExprGroup) { op(n.expr); }
TETHER_CHILDREN(ExprIf) {
  op(n.cond);
  op(n.then_branch);
  op(n.else_branch);
}
TETHER_CHILDREN(ExprInfer) {}
TETHER_CHILDREN(ExprLet) {
  op(n.pat);
  op(n.expr);
}
TETHER_CHILDREN(ExprLit) {}
TETHER_CHILDREN(ExprLoop) {
  op(n.label);
  op(n.body);
}
TETHER_CHILDREN(ExprMacro) { op(n.mac); }
TETHER_CHILDREN(ExprMatch) {
  op(n.expr);
  op(n.arms);
}
TETHER_CHILDREN(Arm) {
  op(n.pat);
  op(n.guard);
  op(n.body);
}
TETHER_CHILDREN(ExprParen) { op(n.expr); }
TETHER_CHILDREN(ExprPath) {
  op(n.qself);
  op(n.path);
}
TETHER_CHILDREN(ExprRange) {
  op(n.start);
  op(n.end);
}
TETHER_CHILDREN(ExprRawAddr) { op(n.expr); }
TETHER_CHILDREN(ExprReference) { op(n.expr); }
TETHER_CHILDREN(ExprRepeat) {
  op(n.expr);
  op(n.len);
}
TETHER_CHILDREN(ExprReturn) { op(n.value); }
TETHER_CHILDREN(ExprStruct) {
  op(n.qself);
  op(n.path);
  op(n.fields);
  op(n.rest);
}
TETHER_CHILDREN(FieldValue) {
  if (n.colon.present()) op(n.member);  // the shorthand `S { x }` has its name in the value
  op(n.value);
}
TETHER_CHILDREN(ExprTryBlock) { op(n.block); }
TETHER_CHILDREN(ExprTuple) { op(n.elems); }
TETHER_CHILDREN(ExprUnary) { op(n.expr); }
TETHER_CHILDREN(ExprUnsafe) { op(n.block); }
TETHER_CHILDREN(ExprWhile) {
  op(n.label);
  op(n.cond);
  op(n.body);
}
TETHER_CHILDREN(ExprYield) { op(n.value); }

TETHER_CHILDREN(Label) { op(n.name); }

// ------------------------------------------------------------ patterns --

TETHER_CHILDREN(PatConst) { op(n.block); }
TETHER_CHILDREN(PatIdent) {
  op(n.ident);
  op(n.subpat);
}
TETHER_CHILDREN(PatLit) { op(n.expr); }
TETHER_CHILDREN(PatMacro) { op(n.mac); }
TETHER_CHILDREN(PatOr) { op(n.cases); }
TETHER_CHILDREN(PatParen) { op(n.pat); }
TETHER_CHILDREN(PatPath) {
  op(n.qself);
  op(n.path);
}
TETHER_CHILDREN(PatRange) {
  op(n.start);
  op(n.end);
}
TETHER_CHILDREN(PatReference) { op(n.pat); }
TETHER_CHILDREN(PatRest) {}
TETHER_CHILDREN(PatSlice) { op(n.elems); }
TETHER_CHILDREN(PatStruct) {
  op(n.qself);
  op(n.path);
  op(n.fields);
}
TETHER_CHILDREN(FieldPat) {
  if (n.colon.present()) op(n.member);  // the shorthand `S { ref x }` has its name in the pattern
  op(n.pat);
}
TETHER_CHILDREN(PatTuple) { op(n.elems); }
TETHER_CHILDREN(PatTupleStruct) {
  op(n.qself);
  op(n.path);
  op(n.elems);
}
TETHER_CHILDREN(PatType) {
  op(n.pat);
  op(n.type);
}
TETHER_CHILDREN(PatWild) {}

// ---------------------------------------------------------- statements --

TETHER_CHILDREN(Local) {
  op(n.pat);
  op(n.init);
  op(n.diverge);
}
TETHER_CHILDREN(StmtItem) {}  // kept as tokens
TETHER_CHILDREN(StmtExpr) { op(n.expr); }
TETHER_CHILDREN(StmtEmpty) {}
TETHER_CHILDREN(Block) { op(n.stmts); }

// --------------------------------------------------------------- items --

TETHER_CHILDREN(Visibility) { op(n.path); }
TETHER_CHILDREN(Field) {
  op(n.vis);
  op(n.ident);
  op(n.type);
  op(n.default_value);
}
TETHER_CHILDREN(Fields) { op(n.fields); }
TETHER_CHILDREN(Variant) {
  op(n.vis);
  op(n.ident);
  op(n.fields);
  op(n.discriminant);
}
TETHER_CHILDREN(DeriveInput) {  // a struct's or union's fields, or an enum's variants
  op(n.vis);
  op(n.ident);
  op(n.generics);
  op(n.fields);
  op(n.variants);
}

#undef TETHER_CHILDREN

// The children of a node of a family (a type, an expression, a bound, ...):
// those of its own kind. A kind without its `each_child` fails to compile.
#define TETHER_CHILDREN_OF_KIND(kind_name, node_type, ...) \
  case decltype(n.kind)::kind_name:                        \
    return each_child(op, static_cast<NodeOf<Op, node_type>&>(n));
#define TETHER_FAMILY_CHILDREN(family, KINDS)                    \
  template <class Op>                                            \
  void each_child_of_kind(const Op& op, NodeOf<Op, family>& n) { \
    switch (n.kind) { KINDS(TETHER_CHILDREN_OF_KIND) }           \
  }

TETHER_FAMILY_CHILDREN(Type, TETHER_TYPE_KINDS)
TETHER_FAMILY_CHILDREN(PathArgs, TETHER_PATH_ARGS_KINDS)
TETHER_FAMILY_CHILDREN(GenericArg, TETHER_GENERIC_ARG_KINDS)
TETHER_FAMILY_CHILDREN(TypeParamBound, TETHER_BOUND_KINDS)
TETHER_FAMILY_CHILDREN(GenericParam, TETHER_GENERIC_PARAM_KINDS)
TETHER_FAMILY_CHILDREN(WherePredicate, TETHER_WHERE_PREDICATE_KINDS)
TETHER_FAMILY_CHILDREN(Expr, TETHER_EXPR_KINDS)
TETHER_FAMILY_CHILDREN(Pat, TETHER_PAT_KINDS)
TETHER_FAMILY_CHILDREN(Stmt, TETHER_STMT_KINDS)

#undef TETHER_FAMILY_CHILDREN
#undef TETHER_CHILDREN_OF_KIND

}  // namespace tether
