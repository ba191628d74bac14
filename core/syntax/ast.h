// The syntax tree of a derive input: item definitions, generics, types,
// paths, and expressions held as tokens. One node type per syntax
// form; every token of the source is kept in its node with its span, so the
// printer gives back exactly the tokens it was built from. Nodes live in an
// Arena, refer to their children by pointer and are never destroyed one by
// one. A token field that the source did not have is left empty (`present()`
// is false); an absent child is nullptr.
//
// A family of forms (types, bounds, generic parameters and arguments,
// where predicates, path arguments) is a
// base struct with a kind tag and one node struct per kind, made by
// `make_node`. Each family has a kind table, `TETHER_<FAMILY>_KINDS(X)`,
// that lists every kind with its node struct; the kind enum and the
// dispatch of the printer, Visit and Fold are generated from it as plain
// switches that call one function per node struct, so a kind one of them
// does not handle fails to compile.
#pragma once

#include <cstdint>
#include "util/string_view.h"

#include "util/arena.h"
#include "tokens/token.h"

namespace tether {

// ---------------------------------------------------------------- tokens --

// An identifier or keyword token.
struct Ident {
  tether::StringView text;
  Span span;
  bool raw = false;

  bool present() const { return !text.empty(); }
  bool is(tether::StringView name) const { return !raw && text == name; }
};

// A punctuation token of the syntax, one to three characters ("::", "..=").
// Each character keeps its own span; printing joins all but the last.
struct Punct {
  tether::StringView op;
  Span spans[3] = {};

  bool present() const { return !op.empty(); }
  Span span() const { return spans[0]; }
};

struct Literal {
  tether::StringView text;  // as written
  Span span;
  uint32_t source = kNoSource;
  LiteralKind kind = LiteralKind::AsWritten;

  bool present() const { return !text.empty(); }
};

// The three spans of a delimited group of the syntax.
struct Delim {
  Delimiter delimiter = Delimiter::Parenthesis;
  Span span, open, close;
  bool present = false;
};

struct Lifetime {
  Span apostrophe;
  Ident ident;  // name without the apostrophe: "a", "static", "_"

  bool present() const { return ident.present(); }
};

// Elements with their separators; the last separator is optional.
template <class T>
struct Punctuated {
  struct Pair {
    T value{};
    Punct sep;
  };
  List<Pair> pairs;

  uint32_t size() const { return pairs.size; }
  bool empty() const { return pairs.empty(); }
  T& operator[](uint32_t i) const { return pairs[i].value; }
};

// The enumerator of one kind in a kind table (the `X` of the tables below,
// which name each kind and its node struct).
#define TETHER_KIND_ENUMERATOR(kind, ...) kind,

struct Type;
struct Expr;
struct AngleBracketedArgs;
struct Path;
struct Attribute;
struct TypeParamBound;
struct GenericParam;

// ---------------------------------------------------------- attributes --

enum class AttrArgsKind : uint8_t { None, Delimited, NameValue };

// `#[path]`, `#[path(tokens)]` or `#[path = value]`; inner attributes carry `!`.
// The bracket's contents are kept as written and print verbatim.
struct Attribute {
  Punct pound;
  Punct bang;
  Delim bracket;
  TokenSlice contents;  // everything inside the brackets
  Path* path = nullptr;
  AttrArgsKind args_kind = AttrArgsKind::None;
  Delim args_delim;  // Delimited
  TokenSlice args;   // Delimited: inside the delimiters; NameValue: after `=`
  Punct eq;          // NameValue
};

// ---------------------------------------------------------------- paths --

// The kinds of a path segment's arguments, each with its node:
// `<...>` and `(A, B) -> C`.
#define TETHER_PATH_ARGS_KINDS(X)       \
  X(AngleBracketed, AngleBracketedArgs) \
  X(Parenthesized, ParenthesizedArgs)

enum class PathArgsKind : uint8_t { TETHER_PATH_ARGS_KINDS(TETHER_KIND_ENUMERATOR) };

struct PathArgs {
  PathArgsKind kind{};
};

struct ReturnType {
  Punct arrow;
  Type* type = nullptr;  // nullptr: no `-> T`
};

struct ParenthesizedArgs : PathArgs {
  static constexpr PathArgsKind kKind = PathArgsKind::Parenthesized;
  Delim paren;
  Punctuated<Type*> inputs;
  ReturnType output;
};

struct PathSegment {
  Ident ident;
  PathArgs* args = nullptr;  // nullptr: none
};

// `a::b<T>::c`; separators are "::".
struct Path {
  Punct leading_colon;
  Punctuated<PathSegment> segments;
};

// The kinds of an argument in `<...>`, each with its node: `'a`, `T`,
// `{N}` / `3`, `Item = T`, `N = 3`, `Item: Bound`; associated items may
// carry generics (`Item<'a> = T`).
#define TETHER_GENERIC_ARG_KINDS(X) \
  X(Lifetime, LifetimeArg)          \
  X(Type, TypeArg)                  \
  X(Const, ConstArg)                \
  X(AssocType, AssocType)           \
  X(AssocConst, AssocConst)         \
  X(Constraint, Constraint)

enum class GenericArgKind : uint8_t { TETHER_GENERIC_ARG_KINDS(TETHER_KIND_ENUMERATOR) };

struct GenericArg {
  GenericArgKind kind{};
};

struct LifetimeArg : GenericArg {
  static constexpr GenericArgKind kKind = GenericArgKind::Lifetime;
  Lifetime lifetime;
};

struct TypeArg : GenericArg {
  static constexpr GenericArgKind kKind = GenericArgKind::Type;
  Type* type = nullptr;
};

struct ConstArg : GenericArg {
  static constexpr GenericArgKind kKind = GenericArgKind::Const;
  Expr* expr = nullptr;
};

struct AssocType : GenericArg {
  static constexpr GenericArgKind kKind = GenericArgKind::AssocType;
  Ident ident;
  AngleBracketedArgs* generics = nullptr;
  Punct eq;
  Type* type = nullptr;
};

struct AssocConst : GenericArg {
  static constexpr GenericArgKind kKind = GenericArgKind::AssocConst;
  Ident ident;
  AngleBracketedArgs* generics = nullptr;
  Punct eq;
  Expr* expr = nullptr;
};

struct Constraint : GenericArg {
  static constexpr GenericArgKind kKind = GenericArgKind::Constraint;
  Ident ident;
  AngleBracketedArgs* generics = nullptr;
  Punct colon;
  Punctuated<TypeParamBound*> bounds;
};

// `<...>`, or `::<...>` in expressions; a `>>` or `>=` that closes the list is
// split, so `gt` may be the first half of such a token.
struct AngleBracketedArgs : PathArgs {
  static constexpr PathArgsKind kKind = PathArgsKind::AngleBracketed;
  Punct colon_colon;
  Punct lt;
  Punctuated<GenericArg*> args;
  Punct gt;
};

// `<T as Trait>` or `<T>` in front of a qualified path; the rest of the
// path, starting with "::", is the TypePath's or the Held path's `path`.
struct QSelf {
  Punct lt;
  Type* self_type = nullptr;
  Ident as_kw;
  Path* trait_path = nullptr;  // nullptr without `as`
  Punct gt;
};

// ------------------------------------------------------------ generics --

// `for<'a, 'b>`
struct BoundLifetimes {
  Ident for_kw;
  Punct lt;
  Punctuated<GenericParam*> params;
  Punct gt;
};

// The bound kinds, each with its node; the printer, Visit and Fold
// dispatch over this table.
#define TETHER_BOUND_KINDS(X) \
  X(Trait, TraitBound)        \
  X(Lifetime, LifetimeBound)  \
  X(PreciseCapture, PreciseCapture)

enum class BoundKind : uint8_t { TETHER_BOUND_KINDS(TETHER_KIND_ENUMERATOR) };

struct TypeParamBound {
  BoundKind kind{};
  Delim paren;  // a parenthesised bound `(?Sized)`, `('a)`
};

// `?Sized`, `~const Trait`, `for<'a> Fn(&'a T)`, `(Trait)`.
struct TraitBound : TypeParamBound {
  static constexpr BoundKind kKind = BoundKind::Trait;
  Punct modifier;  // "?" or "~"
  Ident const_kw;  // `~const` / `const`
  Ident async_kw;
  BoundLifetimes* binder = nullptr;
  Path* path = nullptr;
};

struct LifetimeBound : TypeParamBound {
  static constexpr BoundKind kKind = BoundKind::Lifetime;
  Lifetime lifetime;
};

// `use<'a, T>` in the bounds of an impl-trait type.
struct CapturedParam {
  Lifetime lifetime;  // present for a lifetime
  Ident ident;        // otherwise a type or const parameter name
};

struct PreciseCapture : TypeParamBound {
  static constexpr BoundKind kKind = BoundKind::PreciseCapture;
  Ident use_kw;
  Punct lt;
  Punctuated<CapturedParam> params;
  Punct gt;
};

// The generic parameter kinds, each with its node.
#define TETHER_GENERIC_PARAM_KINDS(X) \
  X(Lifetime, LifetimeParam)          \
  X(Type, TypeParam)                  \
  X(Const, ConstParam)

enum class GenericParamKind : uint8_t { TETHER_GENERIC_PARAM_KINDS(TETHER_KIND_ENUMERATOR) };

struct GenericParam {
  GenericParamKind kind{};
  List<Attribute> attrs;
};

struct LifetimeParam : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Lifetime;
  Lifetime lifetime;
  Punct colon;
  Punctuated<Lifetime> bounds;  // separators "+"
};

struct TypeParam : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Type;
  Ident ident;
  Punct colon;
  Punctuated<TypeParamBound*> bounds;  // separators "+", trailing "+" kept
  Punct eq;
  Type* default_type = nullptr;
};

struct ConstParam : GenericParam {
  static constexpr GenericParamKind kKind = GenericParamKind::Const;
  Ident const_kw;
  Ident ident;
  Punct colon;
  Type* type = nullptr;
  Punct eq;
  Expr* default_value = nullptr;
};

// The where-predicate kinds, each with its node.
#define TETHER_WHERE_PREDICATE_KINDS(X) \
  X(Lifetime, LifetimePredicate)        \
  X(Type, TypePredicate)

enum class WherePredicateKind : uint8_t { TETHER_WHERE_PREDICATE_KINDS(TETHER_KIND_ENUMERATOR) };

struct WherePredicate {
  WherePredicateKind kind{};
};

// `'a: 'b + 'c`
struct LifetimePredicate : WherePredicate {
  static constexpr WherePredicateKind kKind = WherePredicateKind::Lifetime;
  Lifetime lifetime;
  Punct colon;
  Punctuated<Lifetime> bounds;
};

// `for<'x> T: Bound + Other`
struct TypePredicate : WherePredicate {
  static constexpr WherePredicateKind kKind = WherePredicateKind::Type;
  BoundLifetimes* binder = nullptr;
  Type* bounded = nullptr;
  Punct colon;
  Punctuated<TypeParamBound*> bounds;
};

struct WhereClause {
  Ident where_kw;
  Punctuated<WherePredicate*> predicates;
};

struct Generics {
  Punct lt;  // absent when the item has no `<...>`
  Punctuated<GenericParam*> params;
  Punct gt;
  WhereClause* where_clause = nullptr;
};

// --------------------------------------------------------------- types --

// The type kinds, each with its node; the printer, Visit and Fold dispatch
// over this table.
#define TETHER_TYPE_KINDS(X)      \
  X(Path, TypePath)               \
  X(Reference, TypeReference)     \
  X(Ptr, TypePtr)                 \
  X(Slice, TypeSlice)             \
  X(Array, TypeArray)             \
  X(Tuple, TypeTuple)             \
  X(Paren, TypeParen)             \
  X(Never, TypeNever)             \
  X(Infer, TypeInfer)             \
  X(BareFn, TypeBareFn)           \
  X(TraitObject, TypeTraitObject) \
  X(ImplTrait, TypeImplTrait)     \
  X(Macro, TypeMacro)             \
  X(Group, TypeGroup)

enum class TypeKind : uint8_t { TETHER_TYPE_KINDS(TETHER_KIND_ENUMERATOR) };

struct Type {
  TypeKind kind{};
};

struct TypePath : Type {
  static constexpr TypeKind kKind = TypeKind::Path;
  QSelf* qself = nullptr;
  Path path;
};

struct TypeReference : Type {
  static constexpr TypeKind kKind = TypeKind::Reference;
  Punct ampersand;
  Lifetime lifetime;
  Ident mut_kw;
  Type* elem = nullptr;
};

struct TypePtr : Type {
  static constexpr TypeKind kKind = TypeKind::Ptr;
  Punct star;
  Ident const_kw;
  Ident mut_kw;
  Type* elem = nullptr;
};

struct TypeSlice : Type {
  static constexpr TypeKind kKind = TypeKind::Slice;
  Delim bracket;
  Type* elem = nullptr;
};

struct TypeArray : Type {
  static constexpr TypeKind kKind = TypeKind::Array;
  Delim bracket;
  Type* elem = nullptr;
  Punct semi;
  Expr* len = nullptr;
};

struct TypeTuple : Type {
  static constexpr TypeKind kKind = TypeKind::Tuple;
  Delim paren;
  Punctuated<Type*> elems;
};

struct TypeParen : Type {
  static constexpr TypeKind kKind = TypeKind::Paren;
  Delim paren;
  Type* elem = nullptr;
};

struct TypeNever : Type {
  static constexpr TypeKind kKind = TypeKind::Never;
  Punct bang;
};

struct TypeInfer : Type {
  static constexpr TypeKind kKind = TypeKind::Infer;
  Ident underscore;
};

struct BareFnArg {
  List<Attribute> attrs;
  Ident name;  // or `_`; absent for an unnamed argument
  Punct colon;
  Type* type = nullptr;
};

struct BareVariadic {
  List<Attribute> attrs;
  Ident name;
  Punct colon;
  Punct dots;
  Punct comma;
};

struct TypeBareFn : Type {
  static constexpr TypeKind kKind = TypeKind::BareFn;
  BoundLifetimes* binder = nullptr;
  Ident unsafe_kw;
  Ident extern_kw;
  Literal abi;
  Ident fn_kw;
  Delim paren;
  Punctuated<BareFnArg> inputs;
  BareVariadic* variadic = nullptr;
  ReturnType output;
};

// `dyn A + B + 'a`, or a bare `A + B` without `dyn`.
struct TypeTraitObject : Type {
  static constexpr TypeKind kKind = TypeKind::TraitObject;
  Ident dyn_kw;
  Punctuated<TypeParamBound*> bounds;
};

struct TypeImplTrait : Type {
  static constexpr TypeKind kKind = TypeKind::ImplTrait;
  Ident impl_kw;
  Punctuated<TypeParamBound*> bounds;
};

// `path!(tokens)`: the tokens are kept as received.
struct Macro {
  Path* path = nullptr;
  Punct bang;
  Delim delim;
  TokenSlice tokens;
};

struct TypeMacro : Type {
  static constexpr TypeKind kKind = TypeKind::Macro;
  Macro mac;
};

// A type inside an invisible group (as macro_rules hands over `$t:ty`).
struct TypeGroup : Type {
  static constexpr TypeKind kKind = TypeKind::Group;
  Delim group;
  Type* elem = nullptr;
};


// --------------------------------------------------------- expressions --

// What the traversals reach inside an expression: a type written in it (a
// cast's, a `let` or closure parameter's annotation, a closure's return
// type), a path that holds generic arguments or a qualified self
// (`size_of::<T>()`, `<T as Tr>::N`, also in patterns, struct literals and
// macro paths), or the `::<...>` of a method call.
enum class HeldKind : uint8_t { Type, Path, Turbofish };

struct Held {
  HeldKind kind = HeldKind::Type;
  uint32_t start = 0;  // the first of its trees, counted from the expression's first
  uint32_t size = 0;   // how many trees it spans
  Type* type = nullptr;
  QSelf* qself = nullptr;  // Path, may be absent
  Path* path = nullptr;
  AngleBracketedArgs* turbofish = nullptr;
};

// An expression (an array length, a const argument or default, a
// discriminant, a field's default value), kept as its tokens. rustc has
// parsed every derive input already, so the tokens are read only for what
// the derive needs: where the expression ends; the types and paths it holds
// (in source order, none inside another, none inside a macro's tokens, an
// attribute or a nested item); the invisible groups (`$e` of macro_rules) in
// operand position whose contents read otherwise among operators (`$e * 2`
// with `$e` = `1 + 1`); and how it prints, which is as the printer prints
// every node: each held piece from its node, each operator joint but for
// its last character (the lexer joins every punctuation character to the
// next; `alone` lists those that end an operator there), and a float
// literal after `.` as the two tuple indices it is (`x.0.1`). The lists
// hold offsets of trees counted like `Held::start`, in source order.
struct Expr {
  TokenSlice tokens;
  List<Held> held;
  List<uint32_t> loose_groups;
  List<uint32_t> alone;
  List<uint32_t> split_indices;
};

// ---------------------------------------------------------------- items --

enum class VisibilityKind : uint8_t { Inherited, Public, Restricted, Crate };

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, `crate`.
struct Visibility {
  VisibilityKind kind = VisibilityKind::Inherited;
  Ident pub_kw;  // `pub`, or `crate` for the old crate visibility
  Delim paren;
  Ident in_kw;
  Path* path = nullptr;
};

struct Field {
  List<Attribute> attrs;
  Visibility vis;
  Ident unsafe_kw;
  Ident ident;  // absent for a positional field
  Punct colon;
  Type* type = nullptr;
  Punct eq;  // a default value `= expr`
  Expr* default_value = nullptr;
};

enum class FieldsKind : uint8_t { Named, Unnamed, Unit };

struct Fields {
  FieldsKind kind = FieldsKind::Unit;
  Delim delim;
  Punctuated<Field> fields;
};

struct Variant {
  List<Attribute> attrs;
  Visibility vis;  // syntactically allowed, rejected later by rustc
  Ident ident;
  Fields fields;
  Punct eq;
  Expr* discriminant = nullptr;
};

enum class DataKind : uint8_t { Struct, Enum, Union };

struct DeriveInput {
  List<Attribute> attrs;
  Visibility vis;
  DataKind data_kind = DataKind::Struct;
  Ident keyword;  // `struct`, `enum` or `union`
  Ident ident;
  Generics generics;
  Fields fields;  // struct and union
  Delim brace;    // enum
  Punctuated<Variant> variants;
  Punct semi;  // `struct S;` and `struct S(T);`
};

// Makes a node of kind N with its kind tag set.
template <class N>
N* make_node(Arena& arena) {
  N* node = arena.make<N>();
  node->kind = N::kKind;
  return node;
}

// The node as kind N, or nullptr when it is of another kind.
template <class N, class Base>
const N* node_as(const Base* node) {
  return node && node->kind == N::kKind ? static_cast<const N*>(node) : nullptr;
}
template <class N, class Base>
N* node_as(Base* node) {
  return node && node->kind == N::kKind ? static_cast<N*>(node) : nullptr;
}

}  // namespace tether
