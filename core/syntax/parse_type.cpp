// Types and paths.
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace tether {

using namespace parse_detail;

namespace {

using SegmentPairs = Scratch<Punctuated<PathSegment>::Pair>;

// A trait object whose first bound is already read: with `allow_plus`, a
// `+` and the bounds after it join it.
Type* object_from_first_bound(Parser& p, TypeParamBound* first, bool allow_plus) {
  BoundPairs pairs(1);
  pairs[0].value = first;
  // Without `allow_plus` the `+` stays unread for the caller. When it is eaten, it is stored as
  // the separator of the first pair, and `more_bounds` appends the rest to the same list, so `A +
  // B` ends as the pairs `A +` and `B`.
  if (allow_plus && p.eat_punct("+", pairs[0].sep) && !more_bounds(p, pairs, false)) return nullptr;
  auto* t = make_node<TypeTraitObject>(p.arena());
  t->bounds.pairs = p.finish(pairs);
  return t;
}

// `(`: the unit type, a tuple, a parenthesised type, or `(Trait) + Bound`.
Type* paren_or_tuple(Parser& p, bool allow_plus) {
  Delim paren;
  Punctuated<Type*> elems;
  const bool ok = p.in_group(Delimiter::Parenthesis, paren, [&] {
    // Inside the parentheses `+` is unambiguous, so each element is read with it allowed whatever
    // the caller passed: `&(A + B)` parses though `&A + B` stops at the `+`. `type_inner` is
    // enough here because the group already holds a nesting level.
    return p.comma_list(elems, [&](Type*& value) { return (value = type_inner(p, true)) != nullptr; });
  });
  if (!ok) return nullptr;
  // One type without a `,` after it is a parenthesised type.
  if (elems.size() != 1 || elems.pairs[0].sep.present()) {
    auto* t = make_node<TypeTuple>(p.arena());
    t->paren = paren;
    t->elems = elems;
    return t;
  }
  Type* elem = elems[0];
  // `(A) + B` is one trait object whose first bound keeps the parentheses, so the element already
  // read as a type has to be turned back into a bound. An element that cannot be a trait leaves
  // `trait` null, and the result is then a plain parenthesised type with the `+` unread.
  if (allow_plus && p.peek_punct("+")) {
    TraitBound* trait = nullptr;
    // A path with a qualified self, such as `<T as Tr>::Item`, names a type and not a trait, so it
    // is left out.
    if (auto* path = node_as<TypePath>(elem); path && !path->qself) {
      trait = make_node<TraitBound>(p.arena());
      trait->path = p.arena().make<Path>(path->path);
    } else if (auto* object = node_as<TypeTraitObject>(elem);
               object && !object->dyn_kw.present() && object->bounds.size() == 1 && !object->bounds[0]->paren.present) {
      // This serves elements like `for<'a> Tr<'a>`, which were read as an object with a single
      // bound. The bound is copied whole, which keeps its binder, before `paren` is set on the
      // copy. A lone lifetime bound fails the cast and is not converted.
      if (const auto* inner = node_as<TraitBound>(object->bounds[0])) trait = p.arena().make<TraitBound>(*inner);
    }
    if (trait) {
      trait->paren = paren;
      return object_from_first_bound(p, trait, true);
    }
  }
  auto* t = make_node<TypeParen>(p.arena());
  t->paren = paren;
  t->elem = elem;
  return t;
}

// `[T]` and `[T; N]` share this path. `len` tells them apart afterwards: it stays null only when
// the group ends right after the element type, since `[T; ]` fails in the closure.
Type* slice_or_array(Parser& p) {
  Delim bracket;
  Type* elem = nullptr;
  Punct semi;
  Expr* len = nullptr;
  const bool ok = p.in_group(Delimiter::Bracket, bracket, [&] {
    elem = type_inner(p, true);
    if (!elem) return false;
    if (p.at_end()) return true;
    if (!p.expect_punct(";", semi)) return false;
    len = p.expr();
    return len != nullptr;
  });
  if (!ok) return nullptr;
  if (!len) {
    auto* t = make_node<TypeSlice>(p.arena());
    t->bracket = bracket;
    t->elem = elem;
    return t;
  }
  auto* t = make_node<TypeArray>(p.arena());
  t->bracket = bracket;
  t->elem = elem;
  t->semi = semi;
  t->len = len;
  return t;
}

// `counts_level` is false for a generic argument's fragment (`Vec<$t>`),
// whose `<..>` has counted the level: it nests as deep as written out.
Type* invisible_group(Parser& p, bool counts_level = true) {
  auto* t = make_node<TypeGroup>(p.arena());
  const bool ok = p.in_group(
      Delimiter::None, t->group,
      [&] {
        t->elem = type_inner(p, true);
        return t->elem != nullptr;
      },
      {}, counts_level);
  return ok ? t : nullptr;
}

// Reads `&`, an optional lifetime, an optional `mut` and then the target, in that fixed order. The
// target takes no `+`, so in `&'a T + Send` the `+ Send` is left to the caller. Going through
// `type_no_bounds` also adds a nesting level for each `&`, which bounds the recursion on a long
// run of them.
Type* reference(Parser& p) {
  auto* t = make_node<TypeReference>(p.arena());
  p.eat_punct("&", t->ampersand);
  if (p.peek_lifetime() && !p.expect_lifetime(t->lifetime)) return nullptr;
  p.eat_keyword("mut", t->mut_kw);
  t->elem = p.type_no_bounds();
  return t->elem ? t : nullptr;
}

Type* pointer(Parser& p) {
  auto* t = make_node<TypePtr>(p.arena());
  p.eat_punct("*", t->star);
  // One of the two keywords is mandatory; the short-circuit means at most one of `const_kw` and
  // `mut_kw` is set.
  if (!p.eat_keyword("const", t->const_kw) && !p.eat_keyword("mut", t->mut_kw)) {
    p.fail_expected("`const` or `mut`");
    return nullptr;
  }
  t->elem = p.type_no_bounds();
  return t->elem ? t : nullptr;
}

// For `<T as Tr>::Item` the part in angle brackets, including `Tr`, goes into `qself`, and `path`
// holds just `::Item` with its leading colon set.
Type* qualified_path(Parser& p) {
  auto* t = make_node<TypePath>(p.arena());
  if (!p.qself(t->qself)) return nullptr;
  // `path` treats a leading `::` as optional, so its presence has to be checked here; otherwise
  // `<T> Item` would be accepted.
  if (!p.peek_punct("::")) {
    p.fail_expected("`::`");
    return nullptr;
  }
  return p.path(t->path, Parser::PathStyle::Type) ? t : nullptr;
}

bool peek_variadic(const Parser& p) { return p.peek_punct("..."); }

// Takes the attributes, name and colon that the caller has already consumed, so that both `...`
// and `args: ...` end up in one node. A trailing comma belongs to this node, not to the input
// list.
void variadic(Parser& p, BareVariadic*& out, List<Attribute> attrs, Ident name, Punct colon) {
  out = p.arena().make<BareVariadic>();
  out->attrs = attrs;
  out->name = name;
  out->colon = colon;
  p.eat_punct("...", out->dots);
  p.eat_punct(",", out->comma);
}

// Reads the contents of the parentheses of a bare fn type. A variadic ends the loop and is stored
// in `fn.variadic`, so it does not appear in `fn.inputs`; the inputs gathered before it are still
// stored after the loop.
bool bare_fn_args(Parser& p, TypeBareFn& fn) {
  Scratch<Punctuated<BareFnArg>::Pair> inputs;
  while (!p.at_end()) {
    Punctuated<BareFnArg>::Pair pair;
    BareFnArg& arg = pair.value;
    if (!p.outer_attributes(arg.attrs)) return false;
    if (peek_variadic(p)) {
      variadic(p, fn.variadic, arg.attrs, {}, {});
      break;
    }
    // `peek_colon` refuses `::`, so in `fn(a::B)` the `a` is the start of a type, while in `fn(a:
    // B)` it is a name. The check is looser than `peek_name`, which means `_: B` is accepted as
    // well.
    if (p.peek_plain_ident() && peek_colon(p, 1)) {
      arg.name = p.take_ident();
      p.eat_punct(":", arg.colon);
      if (peek_variadic(p)) {
        variadic(p, fn.variadic, arg.attrs, arg.name, arg.colon);
        break;
      }
    }
    arg.type = type_inner(p, true);
    if (!arg.type) return false;
    // A comma is required between arguments but optional after the last, where `pair.sep` stays
    // unset.
    if (!p.at_end() && !p.expect_punct(",", pair.sep)) return false;
    inputs.push_back(pair);
  }
  fn.inputs.pairs = p.finish(inputs);
  return true;
}

// `binder` is the `for<...>` read by `after_binder`, or null when there was none. The qualifiers
// are accepted in the order `unsafe`, `extern`, `fn`, and the ABI string after `extern` may be
// absent.
Type* bare_fn(Parser& p, BoundLifetimes* binder) {
  auto* t = make_node<TypeBareFn>(p.arena());
  t->binder = binder;
  p.eat_keyword("unsafe", t->unsafe_kw);
  if (p.eat_keyword("extern", t->extern_kw) && p.peek_literal()) t->abi = p.take_literal();
  // `peek_bare_fn` commits on `unsafe` or `extern` alone, so a missing `fn` is reported here.
  if (!p.expect_keyword("fn", t->fn_kw)) return nullptr;
  if (!p.in_group(Delimiter::Parenthesis, t->paren, [&] { return bare_fn_args(p, *t); })) return nullptr;
  return p.return_type(t->output) ? t : nullptr;
}

bool peek_bare_fn(const Parser& p) {
  return p.peek_keyword("fn") || p.peek_keyword("unsafe") || p.peek_keyword("extern");
}

// The bounds after `dyn` or `impl`: at least one; more only with `allow_plus`.
bool object_bounds(Parser& p, Punctuated<TypeParamBound*>& out, bool allow_plus, bool allow_precise_capture) {
  if (!peek_bound_start(p, allow_precise_capture)) return p.fail_expected("trait bound");
  // With a single bound allowed, anything from the next `+` on is left unread: `&dyn A + B` yields
  // a reference to `dyn A` with `+ B` remaining.
  if (allow_plus) return p.bounds(out, allow_precise_capture);
  BoundPairs pairs(1);
  pairs[0].value = p.bound(allow_precise_capture);
  if (!pairs[0].value) return false;
  out.pairs = p.finish(pairs);
  return true;
}

Type* trait_object(Parser& p, bool allow_plus) {
  auto* t = make_node<TypeTraitObject>(p.arena());
  p.eat_keyword("dyn", t->dyn_kw);
  return object_bounds(p, t->bounds, allow_plus, false) ? t : nullptr;
}

Type* impl_trait(Parser& p, bool allow_plus) {
  auto* t = make_node<TypeImplTrait>(p.arena());
  p.eat_keyword("impl", t->impl_kw);
  return object_bounds(p, t->bounds, allow_plus, true) ? t : nullptr;
}

// `dyn` begins a trait object unless what follows continues a path
// (`dyn<T>`, `dyn!()`) or ends the type (`(dyn, u8)`, `<dyn as Tr>`,
// `S<T = dyn>`, `where dyn: Tr`): there it is an edition-2015 name. Before
// `::` it is read as the keyword, as macros write `dyn ::core::any::Any`.
bool peek_dyn(const Parser& p) {
  if (!p.peek_keyword("dyn")) return false;
  const TokenTree* next = p.peek(1);
  // With nothing after it, `dyn` has no bound to introduce, so it is a name, as in the group
  // `(dyn)`.
  if (!next || next->is_ident("as")) return false;
  // An identifier, group or literal after `dyn` leaves it a keyword, as in `dyn Tr` or `dyn (Tr)`.
  // The `::` test must come before the loop below, whose `:` would otherwise match the first
  // character of `::` and turn `dyn ::a::B` into a name.
  if (next->kind != TokenKind::Punct || p.peek_punct("::", 1)) return true;
  for (char c : tether::StringView(",>=;+|!:<")) {
    if (next->is_punct(c)) return false;
  }
  return true;
}

// `for<'a>` before a bare fn type or a trait object without `dyn`. Where
// `dyn` is read as the keyword, as rustc reads it, the binder belongs after
// it: taking `dyn` for a trait's name here would read `for<'b> dyn(&'b T)`
// one way in the field and another in a predicate written from it.
Type* after_binder(Parser& p, bool allow_plus) {
  BoundLifetimes* binder = p.bound_lifetimes();
  if (!binder) return nullptr;
  // The bare fn check comes first because its keywords settle the case; whatever else follows the
  // binder must be a trait bound.
  if (peek_bare_fn(p)) return bare_fn(p, binder);
  if (peek_dyn(p)) {
    p.fail_at(p.peek(), "`for<...>` goes after `dyn`, not before it");
    return nullptr;
  }
  TraitBound* first = trait_bound(p, binder);
  return first ? object_from_first_bound(p, first, allow_plus) : nullptr;
}

Type* path_type(Parser& p, bool allow_plus) {
  Path path;
  if (!p.path(path, Parser::PathStyle::Type)) return nullptr;
  return type_after_path(p, path, allow_plus);
}

bool path_has_args(const Path& path) {
  for (const auto& pair : path.segments.pairs)
    if (pair.value.args) return true;
  return false;
}

// The order of the tests matters. `_` is not a path start and needs its own case, and `peek_dyn`
// has to run before the path test so that a `dyn` it turns down is read as an ordinary name.
Type* word_type(Parser& p, bool allow_plus) {
  if (p.peek_keyword("_")) {
    auto* t = make_node<TypeInfer>(p.arena());
    t->underscore = p.take_ident();
    return t;
  }
  if (peek_bare_fn(p)) return bare_fn(p, nullptr);
  if (p.peek_keyword("for")) return after_binder(p, allow_plus);
  if (p.peek_keyword("impl")) return impl_trait(p, allow_plus);
  if (peek_dyn(p)) return trait_object(p, allow_plus);
  if (peek_path_start(p)) return path_type(p, allow_plus);
  p.fail_expected("type");
  return nullptr;
}

Type* punct_type(Parser& p, bool allow_plus) {
  if (p.peek_punct("&")) return reference(p);
  if (p.peek_punct("*")) return pointer(p);
  if (p.peek_punct("<")) return qualified_path(p);
  if (p.peek_punct("::")) return path_type(p, allow_plus);
  if (p.peek_punct("!")) {
    auto* t = make_node<TypeNever>(p.arena());
    p.eat_punct("!", t->bang);
    return t;
  }
  // A type that starts with a lifetime can only be a bound list such as `'a + Tr`, so it needs
  // `allow_plus`; without it the lifetime is reported as a missing type.
  if (allow_plus && p.peek_lifetime()) {
    auto* t = make_node<TypeTraitObject>(p.arena());
    return p.bounds(t->bounds, false) ? t : nullptr;
  }
  p.fail_expected("type");
  return nullptr;
}

// The invisible group of a generic argument's value: a `$t:ty`, or a
// `$e:expr` or `$l:literal` when its contents do not read as a type. Sets
// `type` or `expr` (neither on failure); true for a type.
bool fragment_value(Parser& p, Type*& type, Expr*& expr) {
  type = p.attempt([&] { return invisible_group(p, false); });
  // A null `type` has two meanings. If the parser is still in a failed state after the attempt,
  // the error stands and nothing more is tried; otherwise the contents were not a type and are
  // read as a const argument.
  if (type || p.failed()) return type != nullptr;
  expr = p.const_arg();
  return false;
}

// Passes a null through, so callers can wrap a parse call directly and a failure still comes out
// as null.
GenericArg* as_type_arg(Parser& p, Type* type) {
  if (!type) return nullptr;
  auto* arg = make_node<TypeArg>(p.arena());
  arg->type = type;
  return arg;
}

GenericArg* as_const_arg(Parser& p, Expr* expr) {
  if (!expr) return nullptr;
  auto* arg = make_node<ConstArg>(p.arena());
  arg->expr = expr;
  return arg;
}

// The value of `Item = value`, the cursor after `=`: a type or a const argument.
GenericArg* assoc_value(Parser& p, Ident name, AngleBracketedArgs* generics, Punct eq) {
  Type* type = nullptr;
  Expr* expr = nullptr;
  // An invisible group is tested first because its contents decide between type and const. On
  // failure both pointers stay null and the function returns null below.
  if (p.peek_invisible()) {
    fragment_value(p, type, expr);
  } else if (peek_const_arg(p)) {
    expr = p.const_arg();
  } else {
    type = type_inner(p, true);
  }
  if (type) {
    auto* arg = make_node<AssocType>(p.arena());
    arg->ident = name;
    arg->generics = generics;
    arg->eq = eq;
    arg->type = type;
    return arg;
  }
  if (!expr) return nullptr;
  auto* arg = make_node<AssocConst>(p.arena());
  arg->ident = name;
  arg->generics = generics;
  arg->eq = eq;
  arg->expr = expr;
  return arg;
}

// A generic argument that starts with an identifier: `Item = T`, `N = 3`,
// `Item: Bound`, `Item<'a> = T`, or a type beginning with that identifier.
GenericArg* ident_generic_arg(Parser& p) {
  PathSegment first;
  first.ident = p.take_ident();
  AngleBracketedArgs* generics = nullptr;
  if (p.peek_punct("<")) {
    // No turbofish is passed because the list was found by a direct `<`. The same node is shared
    // by `first.args` and the binding forms, of which one is used.
    generics = p.angle_bracketed_args(false);
    if (!generics) return nullptr;
    first.args = generics;
  }
  if (peek_eq(p)) {
    Punct eq;
    p.eat_punct("=", eq);
    return assoc_value(p, first.ident, generics, eq);
  }
  if (peek_colon(p)) {
    auto* arg = make_node<Constraint>(p.arena());
    arg->ident = first.ident;
    arg->generics = generics;
    p.eat_punct(":", arg->colon);
    return p.bounds(arg->bounds, false) ? arg : nullptr;
  }
  SegmentPairs segments(1);
  segments[0].value = first;
  if (!path_tail(p, segments, Parser::PathStyle::Type)) return nullptr;
  Path path;
  path.segments.pairs = p.finish(segments);
  // The argument is delimited by `,` or `>`, so a `+` is allowed and `Box<A<T> + Send>` gives a
  // trait object.
  return as_type_arg(p, type_after_path(p, path, true));
}

// Handles the `Fn(A, B) -> C` form of path arguments. `out` is set only once both the inputs and
// the return type have parsed.
bool parenthesized_args(Parser& p, PathArgs*& out) {
  auto* args = make_node<ParenthesizedArgs>(p.arena());
  const bool ok = p.in_group(Delimiter::Parenthesis, args->paren, [&] {
    return p.comma_list(args->inputs, [&](Type*& value) { return (value = type_inner(p, true)) != nullptr; });
  });
  if (!ok) return false;
  if (!p.return_type(args->output)) return false;
  out = args;
  return true;
}

bool path_segment(Parser& p, PathSegment& out, Parser::PathStyle style) {
  if (!peek_segment_ident(p)) return p.fail_expected("identifier");
  out.ident = p.take_ident();
  return p.path_args(out.args, style);
}

}  // namespace

namespace parse_detail {

// Dispatches on the kind of the next token and adds no nesting level, so a caller must already
// hold one; `type` and `type_no_bounds` take one first. A brace group and a literal cannot begin a
// type and share the error at the end.
Type* type_inner(Parser& p, bool allow_plus) {
  const TokenTree* next = p.peek();
  if (!next) {
    p.fail_expected("type");
    return nullptr;
  }
  switch (next->kind) {
    case TokenKind::Group:
      switch (next->delimiter) {
        case Delimiter::Parenthesis: return paren_or_tuple(p, allow_plus);
        case Delimiter::Bracket: return slice_or_array(p);
        case Delimiter::None: return invisible_group(p);
        case Delimiter::Brace: break;
      }
      break;
    case TokenKind::Punct: return punct_type(p, allow_plus);
    case TokenKind::Ident: return word_type(p, allow_plus);
    case TokenKind::Literal: break;
  }
  p.fail_expected("type");
  return nullptr;
}

bool peek_segment_ident(const Parser& p, unsigned n) {
  if (!p.peek_ident(n)) return false;
  if (p.peek_path_keyword(n)) return true;
  return p.peek_plain_ident(n) && !p.peek_keyword("_", n);
}

namespace {

// Invisible groups nested past the limit are no path: the parser refuses
// them when it enters them.
bool path_start_within(const Parser& p, unsigned n, unsigned depth) {
  // An invisible group counts as a path start if its first token does, so the check looks inside,
  // from offset 0 again. `depth` starts at 0 and stops the recursion at `kMaxNesting`, which keeps
  // deeply nested groups from exhausting the stack.
  if (p.peek_invisible(n)) return depth < kMaxNesting && path_start_within(p.inside_invisible(n), 0, depth + 1);
  return p.peek_punct("::", n) || peek_segment_ident(p, n);
}

}  // namespace

bool peek_path_start(const Parser& p, unsigned n) { return path_start_within(p, n, 0); }

bool peek_name(const Parser& p, unsigned n) { return p.peek_plain_ident(n) && !p.peek_keyword("_", n); }

bool expect_name(Parser& p, Ident& out) {
  if (!peek_name(p)) return p.fail_expected("identifier");
  out = p.take_ident();
  return true;
}

bool peek_colon(const Parser& p, unsigned n) { return p.peek_punct(":", n) && !p.peek_punct("::", n); }

// A plain `=` test also matches the first character of `==` and `=>`, so both have to be excluded.
bool peek_eq(const Parser& p, unsigned n) {
  return p.peek_punct("=", n) && !p.peek_punct("==", n) && !p.peek_punct("=>", n);
}

bool peek_const_arg(const Parser& p) {
  return p.peek_literal() || p.peek_punct("-") || p.peek_group(Delimiter::Brace) || p.peek_keyword("true") ||
         p.peek_keyword("false");
}

// `segments` must not be empty, because each `::` is stored as the separator of the segment before
// it. The last segment therefore has none.
bool path_tail(Parser& p, SegmentPairs& segments, Parser::PathStyle style) {
  // `::` takes up two tokens, which is why the identifier is looked for at offset 2. A `::`
  // followed by something else, such as `{` or `*`, is left unread for the caller.
  while (p.peek_punct("::") && p.peek_ident(2)) {
    Punct sep;
    p.eat_punct("::", sep);
    segments.back().sep = sep;
    Punctuated<PathSegment>::Pair pair;
    if (!path_segment(p, pair.value, style)) return false;
    segments.push_back(pair);
  }
  return true;
}

Type* type_after_path(Parser& p, const Path& path, bool allow_plus) {
  // The macro test comes before the `+` test. `!=` is excluded so that a comparison after a type
  // is not taken for a macro call, and a path with generic arguments cannot name a macro.
  if (p.peek_punct("!") && !p.peek_punct("!=") && !path_has_args(path)) {
    auto* t = make_node<TypeMacro>(p.arena());
    t->mac.path = p.arena().make<Path>(path);
    return p.macro_body(t->mac) ? t : nullptr;
  }
  if (allow_plus && p.peek_punct("+")) {
    auto* trait = make_node<TraitBound>(p.arena());
    trait->path = p.arena().make<Path>(path);
    // The path just read turns out to be the first trait of a bare object: `A + B` becomes an
    // object with bounds `A` and `B`, while a lone `A` stays a path type.
    return object_from_first_bound(p, trait, true);
  }
  auto* t = make_node<TypePath>(p.arena());
  t->path = path;
  return t;
}

}  // namespace parse_detail

// The entry points `type` and `type_no_bounds` each count a nesting level and fail when it is
// refused. They differ in whether a `+` after the type is consumed.
Type* Parser::type() {
  Nest nest(*this);
  return nest.ok() ? type_inner(*this, true) : nullptr;
}

Type* Parser::type_no_bounds() {
  Nest nest(*this);
  return nest.ok() ? type_inner(*this, false) : nullptr;
}

bool Parser::path(Path& out, PathStyle style) {
  // A path passed in as a macro fragment sits in an invisible group, possibly several deep; each
  // is entered in turn and the path is read from inside.
  if (peek_invisible()) return through_invisible([&] { return path(out, style); });
  eat_punct("::", out.leading_colon);
  // The scratch list starts with one slot for the first segment, which gives `path_tail` the
  // non-empty list it needs.
  SegmentPairs segments(1);
  if (!path_segment(*this, segments[0].value, style) || !path_tail(*this, segments, style)) return false;
  out.segments.pairs = finish(segments);
  return true;
}

Path* Parser::path_node(PathStyle style) {
  auto* path = arena().make<Path>();
  return this->path(*path, style) ? path : nullptr;
}

// Reads `<T>` or `<T as Trait>`, including both angle brackets. `trait_path` is filled in only
// when `as` is present.
bool Parser::qself(QSelf*& out) {
  out = arena().make<QSelf>();
  if (!expect_punct("<", out->lt)) return false;
  out->self_type = type();
  if (!out->self_type) return false;
  if (eat_keyword("as", out->as_kw)) {
    out->trait_path = path_node(PathStyle::Type);
    if (!out->trait_path) return false;
  }
  return expect_punct(">", out->gt);
}

bool Parser::path_args(PathArgs*& out, PathStyle style) {
  const bool turbofish = peek_punct("::") && peek_punct("<", 2);
  // Arguments are left unread in this style, even a turbofish; `path_tail` then stops too, since
  // `<` and not an identifier follows the `::`.
  if (style == PathStyle::Mod) return true;
  // `<=` after a type is a comparison (`x as u8 <= y`), never generic arguments.
  const bool generic_list = style == PathStyle::Type && peek_punct("<") && !peek_punct("<=");
  if (turbofish || generic_list) {
    out = angle_bracketed_args(turbofish);
    return out != nullptr;
  }
  // Parenthesised arguments are limited to type style: elsewhere the parentheses after a path, as
  // in `f(x)`, are not part of it.
  if (style == PathStyle::Type && peek_group(Delimiter::Parenthesis)) return parenthesized_args(*this, out);
  return true;
}

AngleBracketedArgs* Parser::angle_bracketed_args(bool turbofish) {
  // This level covers the whole list, so the arguments inside can be read with `type_inner` or as
  // uncounted fragments. `A<B<C>>` counts one level for each `<`.
  Nest nest(*this);
  if (!nest.ok()) return nullptr;
  auto* out = make_node<AngleBracketedArgs>(arena());
  if (turbofish && !expect_punct("::", out->colon_colon)) return nullptr;
  if (!expect_punct("<", out->lt)) return nullptr;
  const bool ok = separated(
      out->args, ",", [&] { return peek_punct(">"); },
      [&](GenericArg*& value) { return (value = generic_arg()) != nullptr; });
  return ok && expect_punct(">", out->gt) ? out : nullptr;
}

GenericArg* Parser::generic_arg() {
  // `'a` alone is a lifetime argument, but in `'a + Tr` it is the first bound of a trait object,
  // so a following `+` sends it on to `type_inner`.
  if (peek_lifetime() && !peek_punct("+", after_lifetime())) {
    auto* arg = make_node<LifetimeArg>(arena());
    return expect_lifetime(arg->lifetime) ? arg : nullptr;
  }
  if (peek_invisible()) {
    Type* type = nullptr;
    Expr* expr = nullptr;
    const bool is_type = fragment_value(*this, type, expr);
    return is_type ? as_type_arg(*this, type) : as_const_arg(*this, expr);
  }
  if (peek_const_arg(*this)) return as_const_arg(*this, const_arg());
  // One token of lookahead picks out the forms that may be a binding or constraint. `peek_colon`
  // rejects `::`, so `T::Item` goes straight to the type parser, whereas `Vec<u8>` goes to
  // `ident_generic_arg`, which turns it back into a type.
  if (peek_name(*this) && (peek_punct("<", 1) || peek_eq(*this, 1) || peek_colon(*this, 1)))
    return ident_generic_arg(*this);
  return as_type_arg(*this, type_inner(*this, true));
}

bool Parser::return_type(ReturnType& out) {
  // No `->` is a success, with `out.type` left as it was.
  if (!eat_punct("->", out.arrow)) return true;
  // No `+` is taken, so in `dyn Fn() -> A + Send` the `Send` joins the bounds of the outer object
  // and not the return type.
  out.type = type_no_bounds();
  return out.type != nullptr;
}

bool Parser::macro_body(Macro& out) {
  if (!expect_punct("!", out.bang)) return false;
  const TokenTree* group = peek();
  // An invisible group is refused, as a macro call needs real delimiters.
  if (!group || group->kind != TokenKind::Group || group->delimiter == Delimiter::None)
    return fail_expected("`(`, `[` or `{`");
  return in_group(group->delimiter, out.delim, [&] {
    // The tokens are stored without being parsed, and taking all of them leaves the group fully
    // consumed.
    out.tokens = take_rest();
    return true;
  });
}

}  // namespace tether
