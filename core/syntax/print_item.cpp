// Printing of attributes, visibility, generics, bounds and the derive input.
#include "syntax/print_internal.h"

namespace tether {

// The bang, present only in the inner form `#![...]`, stands between the `#` and the bracket
// group, so both tokens print before the group opens.
void print(const Attribute& node, TokenStream& out) {
  print(node.pound, out);
  print(node.bang, out);
  const uint32_t group = open_delim(node.bracket, Delimiter::Bracket, out);
  // Non-empty contents are the whole inside of the brackets and take precedence over the separate
  // parts. The null test also guards the dereference of `path` below.
  if (!node.contents.empty() || !node.path) {
    out.append(node.contents);
  } else {
    print(*node.path, out);
    print(node.eq, out);
    // `#[doc = "x"]` prints path, `=` and the bare argument tokens; `#[derive(Clone)]` prints the
    // path and then its arguments in a group of their own.
    const bool delimited = node.args_kind == AttrArgsKind::Delimited;
    // The 0 is only a filler when no group is opened. The same flag guards the close below, so it
    // is never used as a header.
    const uint32_t args = delimited ? open_delim(node.args_delim, Delimiter::Parenthesis, out) : 0;
    out.append(node.args);
    if (delimited) close_delim(args, out);
  }
  close_delim(group, out);
}

// Three outcomes: nothing for inherited, `pub` alone, or `pub` with a group for the restricted
// form. `pub(crate)` has no `in`, while `pub(in a::b)` prints it before the path.
void print(const Visibility& node, TokenStream& out) {
  if (node.kind == VisibilityKind::Inherited) return;
  print(node.pub_kw, out);
  if (node.kind != VisibilityKind::Restricted) return;
  const uint32_t group = open_delim(node.paren, Delimiter::Parenthesis, out);
  print(node.in_kw, out);
  print(node.path, out);
  close_delim(group, out);
}

// --------------------------------------------------------------- generics --

void print(const BoundLifetimes& node, TokenStream& out) {
  print(node.for_kw, out);
  print(node.lt, out);
  print_punctuated(node.params, out);
  print(node.gt, out);
}

// A captured parameter is a lifetime or a name, as in `use<'a, T>`; whichever is absent prints
// nothing.
static void print(const CapturedParam& node, TokenStream& out) {
  print(node.lifetime, out);
  print(node.ident, out);
}

// One field holds either modifier, but the two stand in different places: `~` goes before `const`,
// as in `~const Tr`, and `?` directly before the path, as in `?Sized`.
static void print_node(const TraitBound& node, TokenStream& out) {
  print(node.binder, out);
  if (node.modifier.op == "~") print(node.modifier, out);
  print(node.const_kw, out);
  print(node.async_kw, out);
  if (node.modifier.op == "?") print(node.modifier, out);
  print(node.path, out);
}

static void print_node(const LifetimeBound& node, TokenStream& out) { print(node.lifetime, out); }

static void print_node(const PreciseCapture& node, TokenStream& out) {
  print(node.use_kw, out);
  print(node.lt, out);
  print_punctuated(node.params, out);
  print(node.gt, out);
}

static void print_unparenthesized(const TypeParamBound& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_BOUND(kind, node_type) \
  case BoundKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_BOUND_KINDS(TETHER_PRINT_BOUND)
#undef TETHER_PRINT_BOUND
  }
}

// The parentheses enclose the whole bound, modifier and binder included, as in `(?Sized)`.
void print(const TypeParamBound& node, TokenStream& out) {
  if (!node.paren.present) return print_unparenthesized(node, out);
  const uint32_t group = open_delim(node.paren, Delimiter::Parenthesis, out);
  print_unparenthesized(node, out);
  close_delim(group, out);
}

void print(const TypeParam& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.ident, out);
  // With no bounds the colon is dropped even if the node still holds one, so a parameter whose
  // bounds were removed prints `T` and not `T:`.
  if (!node.bounds.empty()) {
    print(node.colon, out);
    print_punctuated(node.bounds, out);
  }
  print(node.eq, out);
  print(node.default_type, out);
}

// Gives the kind switch the print_node it calls for each parameter kind, while `print(const
// TypeParam&)` stays usable by callers that hold a type parameter directly.
static void print_node(const TypeParam& node, TokenStream& out) { print(node, out); }

static void print_node(const LifetimeParam& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.lifetime, out);
  print(node.colon, out);
  print_punctuated(node.bounds, out);
}

static void print_node(const ConstParam& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.const_kw, out);
  print(node.ident, out);
  print(node.colon, out);
  print(node.type, out);
  print(node.eq, out);
  print(node.default_value, out);
}

void print(const GenericParam& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_PARAM(kind, node_type) \
  case GenericParamKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_GENERIC_PARAM_KINDS(TETHER_PRINT_PARAM)
#undef TETHER_PRINT_PARAM
  }
}

// The where clause is left to the caller, because its place depends on the item. Moving lifetimes
// first can leave a trailing comma: `<T, 'a>` prints `'a`, an inserted `,`, then `T` with its own
// `,`, giving `<'a, T,>`.
void print(const Generics& node, TokenStream& out) {
  print(node.lt, out);
  print_lifetimes_first(
      node.params, [](const GenericParam* param) { return param->kind == GenericParamKind::Lifetime; }, out);
  print(node.gt, out);
}

static void print_node(const LifetimePredicate& node, TokenStream& out) {
  print(node.lifetime, out);
  print(node.colon, out);
  print_punctuated(node.bounds, out);
}

// The binder covers the bounded type as well as the bounds, so it comes first: `for<'a> &'a T:
// Tr`.
static void print_node(const TypePredicate& node, TokenStream& out) {
  print(node.binder, out);
  print(node.bounded, out);
  print(node.colon, out);
  print_punctuated(node.bounds, out);
}

void print(const WherePredicate& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_PREDICATE(kind, node_type) \
  case WherePredicateKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_WHERE_PREDICATE_KINDS(TETHER_PRINT_PREDICATE)
#undef TETHER_PRINT_PREDICATE
  }
}

void print(const WhereClause& node, TokenStream& out) {
  print(node.where_kw, out);
  print_punctuated(node.predicates, out);
}

// ------------------------------------------------------------------ items --

void print(const Field& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.vis, out);
  print(node.unsafe_kw, out);
  print(node.ident, out);
  print(node.colon, out);
  print(node.type, out);
  print(node.eq, out);
  print(node.default_value, out);
}

// A unit prints no group at all, while an empty list still prints `{}` or `()`. The kind picks the
// fallback delimiter for fields that carry none of their own.
void print(const Fields& node, TokenStream& out) {
  if (node.kind == FieldsKind::Unit) return;
  const Delimiter fallback = node.kind == FieldsKind::Named ? Delimiter::Brace : Delimiter::Parenthesis;
  const uint32_t group = open_delim(node.delim, fallback, out);
  print_punctuated(node.fields, out);
  close_delim(group, out);
}

void print(const Variant& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.vis, out);
  print(node.ident, out);
  print(node.fields, out);
  print(node.eq, out);
  print(node.discriminant, out);
}

void print(const DeriveInput& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.vis, out);
  print(node.keyword, out);
  print(node.ident, out);
  print(node.generics, out);
  // May be null, in which case each `print(where, out)` below prints nothing.
  const WhereClause* where = node.generics.where_clause;
  if (node.data_kind == DataKind::Enum) {
    print(where, out);
    const uint32_t group = open_delim(node.brace, Delimiter::Brace, out);
    print_punctuated(node.variants, out);
    close_delim(group, out);
    return;
  }
  // A tuple struct takes its where clause after the fields and before the semicolon: `struct
  // S<T>(T) where T: Copy;`.
  if (node.fields.kind == FieldsKind::Unnamed) {
    print(node.fields, out);
    print(where, out);
    print(node.semi, out);
    return;
  }
  // Here the clause precedes the body, as in `struct S<T> where T: Copy { x: T }`. A unit struct
  // prints no fields, so its clause is followed by the semicolon.
  print(where, out);
  print(node.fields, out);
  if (node.fields.kind == FieldsKind::Unit) print(node.semi, out);
}

}  // namespace tether
