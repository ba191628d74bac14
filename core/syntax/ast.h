// The syntax tree of a derive input: item definitions, generics, types,
// paths, expressions, patterns and statements. One node type per syntax
// form; every token of the source is kept in its node with its span, so the
// printer gives back exactly the tokens it was built from. Nodes live in an
// Arena, refer to their children by pointer and are never destroyed one by
// one. A token field that the source did not have is left empty (`present()`
// is false); an absent child is nullptr.
//
// A family of forms (types, expressions, patterns, statements, bounds,
// generic parameters and arguments, where predicates, path arguments) is a
// base struct with a kind tag and one node struct per kind, made by
// `make_node`. Each family has a kind table, `TETHER_<FAMILY>_KINDS(X)`,
// that lists every kind with its node struct; the kind enum and the
// dispatch of the printer, Visit and Fold are generated from it as plain
// switches that call one function per node struct, so a kind one of them
// does not handle fails to compile.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/arena.h"
#include "tokens/token.h"

namespace tether {

// ---------------------------------------------------------------- tokens --

// An identifier or keyword token.
struct Ident {
  std::string_view text;
  Span span;
  bool raw = false;

  bool present() const { return !text.empty(); }
  bool is(std::string_view name) const { return !raw && text == name; }
};

// A punctuation token of the syntax, one to three characters ("::", "..=").
// Each character keeps its own span; printing joins all but the last.
struct Punct {
  std::string_view op;
  Span spans[3] = {};

  bool present() const { return !op.empty(); }
  Span span() const { return spans[0]; }
};

struct Literal {
  std::string_view text;  // as written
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
struct Pat;
struct Path;
struct Block;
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
// path, starting with "::", is the TypePath's or ExprPath's `path`.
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

// The expression kinds, each with its node. A chain link (see
// expr_chain.h) names the field that holds its left operand; the printer,
// Visit and Fold dispatch over this table, so a kind none of them handles
// does not compile.
#define TETHER_EXPR_LINKS(X)              \
  X(Await, ExprAwait, base)               \
  X(Binary, ExprBinary, left)             \
  X(Call, ExprCall, func)                 \
  X(Cast, ExprCast, expr)                 \
  X(Field, ExprField, base)               \
  X(Index, ExprIndex, expr)               \
  X(MethodCall, ExprMethodCall, receiver) \
  X(Try, ExprTry, expr)
#define TETHER_EXPR_NON_LINKS(X) \
  X(Array, ExprArray)            \
  X(Assign, ExprAssign)          \
  X(Async, ExprAsync)            \
  X(Block, ExprBlock)            \
  X(Break, ExprBreak)            \
  X(Closure, ExprClosure)        \
  X(Const, ExprConst)            \
  X(Continue, ExprContinue)      \
  X(ForLoop, ExprForLoop)        \
  X(Group, ExprGroup)            \
  X(If, ExprIf)                  \
  X(Infer, ExprInfer)            \
  X(Let, ExprLet)                \
  X(Lit, ExprLit)                \
  X(Loop, ExprLoop)              \
  X(Macro, ExprMacro)            \
  X(Match, ExprMatch)            \
  X(Paren, ExprParen)            \
  X(Path, ExprPath)              \
  X(Range, ExprRange)            \
  X(RawAddr, ExprRawAddr)        \
  X(Reference, ExprReference)    \
  X(Repeat, ExprRepeat)          \
  X(Return, ExprReturn)          \
  X(Struct, ExprStruct)          \
  X(TryBlock, ExprTryBlock)      \
  X(Tuple, ExprTuple)            \
  X(Unary, ExprUnary)            \
  X(Unsafe, ExprUnsafe)          \
  X(While, ExprWhile)            \
  X(Yield, ExprYield)
// Every expression kind; X takes (kind, node) and, for a link, its left field.
#define TETHER_EXPR_KINDS(X) TETHER_EXPR_LINKS(X) TETHER_EXPR_NON_LINKS(X)

enum class ExprKind : uint8_t { TETHER_EXPR_KINDS(TETHER_KIND_ENUMERATOR) };

struct Expr {
  ExprKind kind{};
  List<Attribute> attrs;
};

struct Label {
  Lifetime name;
  Punct colon;
};

struct ExprArray : Expr {
  static constexpr ExprKind kKind = ExprKind::Array;
  Delim bracket;
  Punctuated<Expr*> elems;
};

struct ExprAssign : Expr {
  static constexpr ExprKind kKind = ExprKind::Assign;
  Expr* left = nullptr;
  Punct eq;
  Expr* right = nullptr;
};

struct ExprAsync : Expr {
  static constexpr ExprKind kKind = ExprKind::Async;
  Ident async_kw;
  Ident move_kw;
  Block* block = nullptr;
};

struct ExprAwait : Expr {
  static constexpr ExprKind kKind = ExprKind::Await;
  Expr* base = nullptr;
  Punct dot;
  Ident await_kw;
};

// `op` is the operator as written, compound assignments (`+=`) included.
struct ExprBinary : Expr {
  static constexpr ExprKind kKind = ExprKind::Binary;
  Expr* left = nullptr;
  Punct op;
  Expr* right = nullptr;
};

struct ExprBlock : Expr {
  static constexpr ExprKind kKind = ExprKind::Block;
  Label label;
  Block* block = nullptr;
};

struct ExprBreak : Expr {
  static constexpr ExprKind kKind = ExprKind::Break;
  Ident break_kw;
  Lifetime label;
  Expr* value = nullptr;
};

struct ExprCall : Expr {
  static constexpr ExprKind kKind = ExprKind::Call;
  Expr* func = nullptr;
  Delim paren;
  Punctuated<Expr*> args;
};

struct ExprCast : Expr {
  static constexpr ExprKind kKind = ExprKind::Cast;
  Expr* expr = nullptr;
  Ident as_kw;
  Type* type = nullptr;
};

struct ClosureParam {
  List<Attribute> attrs;
  Pat* pat = nullptr;
  Punct colon;
  Type* type = nullptr;
};

struct ExprClosure : Expr {
  static constexpr ExprKind kKind = ExprKind::Closure;
  BoundLifetimes* binder = nullptr;
  Ident const_kw;
  Ident static_kw;
  Ident async_kw;
  Ident move_kw;
  Punct first_bar;  // `|`, or `||` for no parameters (then second_bar is absent)
  Punctuated<ClosureParam> params;
  Punct second_bar;
  ReturnType output;
  Expr* body = nullptr;
};

struct ExprConst : Expr {
  static constexpr ExprKind kKind = ExprKind::Const;
  Ident const_kw;
  Block* block = nullptr;
};

struct ExprContinue : Expr {
  static constexpr ExprKind kKind = ExprKind::Continue;
  Ident continue_kw;
  Lifetime label;
};

// `base.member` with a named member or a tuple index (kept as a literal).
struct ExprField : Expr {
  static constexpr ExprKind kKind = ExprKind::Field;
  Expr* base = nullptr;
  Punct dot;
  Ident member;
  Literal index;
};

struct ExprForLoop : Expr {
  static constexpr ExprKind kKind = ExprKind::ForLoop;
  Label label;
  Ident for_kw;
  Pat* pat = nullptr;
  Ident in_kw;
  Expr* iter = nullptr;
  Block* body = nullptr;
};

struct ExprGroup : Expr {
  static constexpr ExprKind kKind = ExprKind::Group;
  Delim group;
  Expr* expr = nullptr;
};

struct ExprIf : Expr {
  static constexpr ExprKind kKind = ExprKind::If;
  Ident if_kw;
  Expr* cond = nullptr;
  Block* then_branch = nullptr;
  Ident else_kw;
  Expr* else_branch = nullptr;
};

struct ExprIndex : Expr {
  static constexpr ExprKind kKind = ExprKind::Index;
  Expr* expr = nullptr;
  Delim bracket;
  Expr* index = nullptr;
};

struct ExprInfer : Expr {
  static constexpr ExprKind kKind = ExprKind::Infer;
  Ident underscore;
};

struct ExprLet : Expr {
  static constexpr ExprKind kKind = ExprKind::Let;
  Ident let_kw;
  Pat* pat = nullptr;
  Punct eq;
  Expr* expr = nullptr;
};

struct ExprLit : Expr {
  static constexpr ExprKind kKind = ExprKind::Lit;
  Literal lit;
  Ident word;  // `true` / `false`
};

struct ExprLoop : Expr {
  static constexpr ExprKind kKind = ExprKind::Loop;
  Label label;
  Ident loop_kw;
  Block* body = nullptr;
};

struct ExprMacro : Expr {
  static constexpr ExprKind kKind = ExprKind::Macro;
  Macro mac;
};

struct Arm {
  List<Attribute> attrs;
  Pat* pat = nullptr;
  Ident if_kw;
  Expr* guard = nullptr;
  Punct fat_arrow;
  Expr* body = nullptr;
  Punct comma;
};

struct ExprMatch : Expr {
  static constexpr ExprKind kKind = ExprKind::Match;
  Ident match_kw;
  Expr* expr = nullptr;
  Delim brace;
  List<Arm> arms;
};

struct ExprMethodCall : Expr {
  static constexpr ExprKind kKind = ExprKind::MethodCall;
  Expr* receiver = nullptr;
  Punct dot;
  Ident method;
  AngleBracketedArgs* turbofish = nullptr;
  Delim paren;
  Punctuated<Expr*> args;
};

struct ExprParen : Expr {
  static constexpr ExprKind kKind = ExprKind::Paren;
  Delim paren;
  Expr* expr = nullptr;
};

struct ExprPath : Expr {
  static constexpr ExprKind kKind = ExprKind::Path;
  QSelf* qself = nullptr;
  Path path;
};

// `a..b`, `..`, `a..=b`; either end may be absent.
struct ExprRange : Expr {
  static constexpr ExprKind kKind = ExprKind::Range;
  Expr* start = nullptr;
  Punct limits;
  Expr* end = nullptr;
};

struct ExprRawAddr : Expr {
  static constexpr ExprKind kKind = ExprKind::RawAddr;
  Punct ampersand;
  Ident raw_kw;
  Ident mutability;  // `const` or `mut`
  Expr* expr = nullptr;
};

struct ExprReference : Expr {
  static constexpr ExprKind kKind = ExprKind::Reference;
  Punct ampersand;
  Ident mut_kw;
  Expr* expr = nullptr;
};

struct ExprRepeat : Expr {
  static constexpr ExprKind kKind = ExprKind::Repeat;
  Delim bracket;
  Expr* expr = nullptr;
  Punct semi;
  Expr* len = nullptr;
};

struct ExprReturn : Expr {
  static constexpr ExprKind kKind = ExprKind::Return;
  Ident return_kw;
  Expr* value = nullptr;
};

struct FieldValue {
  List<Attribute> attrs;
  Ident member;   // a named field
  Literal index;  // or a tuple index
  Punct colon;    // absent in the shorthand `S { x }`
  Expr* value = nullptr;
};

struct ExprStruct : Expr {
  static constexpr ExprKind kKind = ExprKind::Struct;
  QSelf* qself = nullptr;
  Path path;
  Delim brace;
  Punctuated<FieldValue> fields;
  Punct dot_dot;
  Expr* rest = nullptr;
};

struct ExprTry : Expr {
  static constexpr ExprKind kKind = ExprKind::Try;
  Expr* expr = nullptr;
  Punct question;
};

struct ExprTryBlock : Expr {
  static constexpr ExprKind kKind = ExprKind::TryBlock;
  Ident try_kw;
  Block* block = nullptr;
};

struct ExprTuple : Expr {
  static constexpr ExprKind kKind = ExprKind::Tuple;
  Delim paren;
  Punctuated<Expr*> elems;
};

// `*x`, `!x`, `-x`
struct ExprUnary : Expr {
  static constexpr ExprKind kKind = ExprKind::Unary;
  Punct op;
  Expr* expr = nullptr;
};

struct ExprUnsafe : Expr {
  static constexpr ExprKind kKind = ExprKind::Unsafe;
  Ident unsafe_kw;
  Block* block = nullptr;
};

struct ExprWhile : Expr {
  static constexpr ExprKind kKind = ExprKind::While;
  Label label;
  Ident while_kw;
  Expr* cond = nullptr;
  Block* body = nullptr;
};

struct ExprYield : Expr {
  static constexpr ExprKind kKind = ExprKind::Yield;
  Ident yield_kw;
  Expr* value = nullptr;
};

// ------------------------------------------------------------ patterns --

#define TETHER_PAT_KINDS(X)      \
  X(Const, PatConst)             \
  X(Ident, PatIdent)             \
  X(Lit, PatLit)                 \
  X(Macro, PatMacro)             \
  X(Or, PatOr)                   \
  X(Paren, PatParen)             \
  X(Path, PatPath)               \
  X(Range, PatRange)             \
  X(Reference, PatReference)     \
  X(Rest, PatRest)               \
  X(Slice, PatSlice)             \
  X(Struct, PatStruct)           \
  X(Tuple, PatTuple)             \
  X(TupleStruct, PatTupleStruct) \
  X(Type, PatType)               \
  X(Wild, PatWild)

enum class PatKind : uint8_t { TETHER_PAT_KINDS(TETHER_KIND_ENUMERATOR) };

struct Pat {
  PatKind kind{};
  List<Attribute> attrs;
};

struct PatConst : Pat {
  static constexpr PatKind kKind = PatKind::Const;
  Ident const_kw;
  Block* block = nullptr;
};

// `ref mut name @ subpattern`
struct PatIdent : Pat {
  static constexpr PatKind kKind = PatKind::Ident;
  Ident by_ref;
  Ident mut_kw;
  Ident ident;
  Punct at;
  Pat* subpat = nullptr;
};

// A literal pattern, possibly negated: `-1`, `"x"`, `true`.
struct PatLit : Pat {
  static constexpr PatKind kKind = PatKind::Lit;
  Expr* expr = nullptr;
};

struct PatMacro : Pat {
  static constexpr PatKind kKind = PatKind::Macro;
  Macro mac;
};

struct PatOr : Pat {
  static constexpr PatKind kKind = PatKind::Or;
  Punct leading_vert;
  Punctuated<Pat*> cases;
};

struct PatParen : Pat {
  static constexpr PatKind kKind = PatKind::Paren;
  Delim paren;
  Pat* pat = nullptr;
};

struct PatPath : Pat {
  static constexpr PatKind kKind = PatKind::Path;
  QSelf* qself = nullptr;
  Path path;
};

struct PatRange : Pat {
  static constexpr PatKind kKind = PatKind::Range;
  Expr* start = nullptr;
  Punct limits;
  Expr* end = nullptr;
};

struct PatReference : Pat {
  static constexpr PatKind kKind = PatKind::Reference;
  Punct ampersand;
  Ident mut_kw;
  Pat* pat = nullptr;
};

struct PatRest : Pat {
  static constexpr PatKind kKind = PatKind::Rest;
  Punct dot_dot;
};

struct PatSlice : Pat {
  static constexpr PatKind kKind = PatKind::Slice;
  Delim bracket;
  Punctuated<Pat*> elems;
};

struct FieldPat {
  List<Attribute> attrs;
  Ident member;
  Literal index;
  Punct colon;  // absent in the shorthand `S { ref x }`
  Pat* pat = nullptr;
};

struct PatStruct : Pat {
  static constexpr PatKind kKind = PatKind::Struct;
  QSelf* qself = nullptr;
  Path path;
  Delim brace;
  Punctuated<FieldPat> fields;
  List<Attribute> rest_attrs;
  Punct rest;  // `..`
};

struct PatTuple : Pat {
  static constexpr PatKind kKind = PatKind::Tuple;
  Delim paren;
  Punctuated<Pat*> elems;
};

struct PatTupleStruct : Pat {
  static constexpr PatKind kKind = PatKind::TupleStruct;
  QSelf* qself = nullptr;
  Path path;
  Delim paren;
  Punctuated<Pat*> elems;
};

// `pat: Type`, as in closure and let parameters.
struct PatType : Pat {
  static constexpr PatKind kKind = PatKind::Type;
  Pat* pat = nullptr;
  Punct colon;
  Type* type = nullptr;
};

struct PatWild : Pat {
  static constexpr PatKind kKind = PatKind::Wild;
  Ident underscore;
};

// ---------------------------------------------------------- statements --

// The statement kinds, each with its node.
#define TETHER_STMT_KINDS(X) \
  X(Local, Local)            \
  X(Item, StmtItem)          \
  X(Expr, StmtExpr)          \
  X(Empty, StmtEmpty)

enum class StmtKind : uint8_t { TETHER_STMT_KINDS(TETHER_KIND_ENUMERATOR) };

struct Stmt {
  StmtKind kind{};
};

struct Local : Stmt {
  static constexpr StmtKind kKind = StmtKind::Local;
  List<Attribute> attrs;
  Ident let_kw;
  Pat* pat = nullptr;  // a PatType when the binding has a type
  Punct eq;
  Expr* init = nullptr;
  Ident else_kw;
  Block* diverge = nullptr;
  Punct semi;
};

// A nested item, kept as tokens (with its attributes).
struct StmtItem : Stmt {
  static constexpr StmtKind kKind = StmtKind::Item;
  TokenSlice tokens;
};

struct StmtExpr : Stmt {
  static constexpr StmtKind kKind = StmtKind::Expr;
  Expr* expr = nullptr;
  Punct semi;
};

// A lone `;`.
struct StmtEmpty : Stmt {
  static constexpr StmtKind kKind = StmtKind::Empty;
  Punct semi;
};

struct Block {
  Delim brace;
  List<Attribute> attrs;  // inner attributes `#![...]` at the start of the block
  List<Stmt*> stmts;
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
