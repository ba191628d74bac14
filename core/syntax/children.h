// The children of every node struct, written once for both traversals
// (internal to syntax/). `each_child(op, node)` hands `op` each child of the
// node in source order: a type, an expression, a lifetime, a path, a list of
// them, or a part of the node held by value or pointer (an argument, a
// field), and `op` decides what a child becomes. Visit runs it on a const
// node with an operation that calls each child's hook; Fold runs it on the
// copy it has just made with one that puts each child's fold in its place.
// `Op::Node<N>` is the node as the operation sees it: `const N` or `N`.
//
// Tokens that are no child (keywords, punctuation, literals) are not
// handed over, nor are attributes but those of generic parameters and
// function-type arguments, which Fold copies.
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

TETHER_CHILDREN(Held) {  // one of them, by its kind
  op(n.type);
  op(n.qself);
  op(n.path);
  op(n.turbofish);
}
TETHER_CHILDREN(Expr) { op(n.held); }  // its other tokens are no nodes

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

#undef TETHER_FAMILY_CHILDREN
#undef TETHER_CHILDREN_OF_KIND

}  // namespace tether
