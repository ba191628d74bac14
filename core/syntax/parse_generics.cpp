// Generic parameters, bounds, higher-ranked binders and where clauses.
#include "syntax/parse_internal.h"

namespace tether {

using namespace parse_detail;

namespace {

// `<` params `>`, the cursor at `<`; shared by generics and binders.
bool param_list(Parser& p, Punct& lt, Punctuated<GenericParam*>& out, Punct& gt) {
  if (!p.expect_punct("<", lt)) return false;
  const bool ok = p.separated(out, ",", [&] { return p.peek_punct(">"); },
                              [&](GenericParam*& value) { return (value = p.generic_param()) != nullptr; });
  return ok && p.expect_punct(">", gt);
}

// Called once generic_param has seen the lifetime. `'a: 'b + 'c` fills the bounds; without a `:`
// they stay empty and `colon` stays absent.
LifetimeParam* lifetime_param(Parser& p, List<Attribute> attrs) {
  auto* param = make_node<LifetimeParam>(p.arena());
  param->attrs = attrs;
  if (!p.expect_lifetime(param->lifetime)) return nullptr;
  if (peek_colon(p) && p.eat_punct(":", param->colon) && !p.lifetime_bounds(param->bounds)) return nullptr;
  return param;
}

ConstParam* const_param(Parser& p, List<Attribute> attrs) {
  auto* param = make_node<ConstParam>(p.arena());
  param->attrs = attrs;
  // The result can be ignored: generic_param picks this function only when the cursor is at
  // `const`.
  p.eat_keyword("const", param->const_kw);
  if (!expect_name(p, param->ident) || !p.expect_punct(":", param->colon)) return nullptr;
  param->type = p.type();
  if (!param->type) return nullptr;
  if (peek_eq(p)) {
    p.eat_punct("=", param->eq);
    param->default_value = p.const_arg();
    if (!param->default_value) return nullptr;
  }
  return param;
}

TypeParam* type_param(Parser& p, List<Attribute> attrs) {
  auto* param = make_node<TypeParam>(p.arena());
  param->attrs = attrs;
  // No name check is needed here, because generic_param has already tested peek_name, which also
  // rules out `_`.
  param->ident = p.take_ident();
  if (peek_colon(p) && p.eat_punct(":", param->colon) && !p.bounds(param->bounds, false)) return nullptr;
  if (peek_eq(p)) {
    p.eat_punct("=", param->eq);
    param->default_type = p.type();
    if (!param->default_type) return nullptr;
  }
  return param;
}

// Reached only after `use` and `<` have both been seen. A `use` without `<` goes to trait_bound
// instead and fails there, since it cannot begin a path.
PreciseCapture* precise_capture(Parser& p) {
  auto* capture = make_node<PreciseCapture>(p.arena());
  p.eat_keyword("use", capture->use_kw);
  if (!p.expect_punct("<", capture->lt)) return nullptr;
  const bool ok = p.separated(capture->params, ",", [&] { return p.peek_punct(">"); }, [&](CapturedParam& param) {
    if (p.peek_lifetime()) return p.expect_lifetime(param.lifetime);
    // `Self` needs its own test because it is a path keyword, which peek_name refuses.
    if (!peek_name(p) && !p.peek_keyword("Self")) return p.fail_expected("lifetime or type parameter");
    param.ident = p.take_ident();
    return true;
  });
  return ok && p.expect_punct(">", capture->gt) ? capture : nullptr;
}

// A bound without its own parentheses.
TypeParamBound* unparenthesized_bound(Parser& p, bool allow_precise_capture) {
  if (p.peek_lifetime()) {
    auto* bound = make_node<LifetimeBound>(p.arena());
    return p.expect_lifetime(bound->lifetime) ? bound : nullptr;
  }
  if (allow_precise_capture && p.peek_keyword("use") && p.peek_punct("<", 1)) return precise_capture(p);
  return trait_bound(p, nullptr);
}

}  // namespace

namespace parse_detail {

// This test decides where a bound list ends: more_bounds stops without an error at the first token
// it refuses. A new form of bound must therefore be added here as well as in the functions that
// parse it, or the list would end before it.
bool peek_bound_start(const Parser& p, bool allow_precise_capture) {
  return p.peek_lifetime() || p.peek_group(Delimiter::Parenthesis) || p.peek_punct("?") || p.peek_punct("~") ||
         p.peek_keyword("for") || p.peek_keyword("const") || p.peek_keyword("async") ||
         (allow_precise_capture && p.peek_keyword("use")) || peek_path_start(p);
}

TraitBound* trait_bound(Parser& p, BoundLifetimes* binder) {
  auto* bound = make_node<TraitBound>(p.arena());
  bound->binder = binder;
  // With a binder passed in, a second `for` is not read; it reaches the path test below and fails
  // as a missing trait bound.
  if (!binder && p.peek_keyword("for")) {
    bound->binder = p.bound_lifetimes();
    if (!bound->binder) return nullptr;
  }
  // `~const` and plain `const` share const_kw, so a present `~` in `modifier` is what tells them
  // apart. After `~` the `const` is required.
  if (p.eat_punct("~", bound->modifier)) {
    if (!p.expect_keyword("const", bound->const_kw)) return nullptr;
  } else {
    p.eat_keyword("const", bound->const_kw);
  }
  // Before a path, `async` is the modifier; alone or starting one, a name.
  if (!p.peek_punct("::", 1) && peek_path_start(p, 1)) p.eat_keyword("async", bound->async_kw);
  // `~` and `?` are stored in the same field, so `?` is tried only while that field is empty;
  // otherwise it would overwrite the `~`.
  if (!bound->modifier.present()) p.eat_punct("?", bound->modifier);
  if (!peek_path_start(p)) {
    p.fail_expected("trait bound");
    return nullptr;
  }
  bound->path = p.path_node(Parser::PathStyle::Type);
  return bound->path ? bound : nullptr;
}

bool more_bounds(Parser& p, BoundPairs& pairs, bool allow_precise_capture) {
  // A further bound is read only if the list is empty or its last pair has a `+`. For `A + B,` the
  // pair A holds a `+` and B does not, so the loop ends at the comma. In `A + B + ,` the last `+`
  // is kept on B and no bound starts after it, which is accepted. Callers that seed the list must
  // store the `+` in the seeded pair first, or nothing more is read.
  while ((pairs.empty() || pairs.back().sep.present()) && peek_bound_start(p, allow_precise_capture)) {
    Punctuated<TypeParamBound*>::Pair pair;
    pair.value = p.bound(allow_precise_capture);
    if (!pair.value) return false;
    p.eat_punct("+", pair.sep);
    pairs.push_back(pair);
  }
  return true;
}

}  // namespace parse_detail

// Absent generics are a success that leaves `out` as it was. The where clause is not read here,
// since its place depends on the kind of item; the struct, enum and union bodies parse it
// themselves.
bool Parser::generics(Generics& out) {
  if (!peek_punct("<")) return true;
  return param_list(*this, out.lt, out.params, out.gt);
}

GenericParam* Parser::generic_param() {
  List<Attribute> attrs;
  // Attributes come before every kind of parameter, so they are read first and handed to whichever
  // function is chosen.
  if (!outer_attributes(attrs)) return nullptr;
  if (peek_lifetime()) return lifetime_param(*this, attrs);
  if (peek_keyword("const")) return const_param(*this, attrs);
  if (peek_name(*this)) return type_param(*this, attrs);
  fail_expected("generic parameter");
  return nullptr;
}

bool Parser::where_clause(WhereClause*& out) {
  // Null means that there is no clause, and it also stays null when parsing fails. A `where` with
  // no predicates still yields a clause, and struct_body relies on that difference.
  out = nullptr;
  if (!peek_keyword("where")) return true;
  auto* clause = arena().make<WhereClause>();
  eat_keyword("where", clause->where_kw);
  const bool ok = separated(clause->predicates, ",",
                            [&] { return at_end() || peek_group(Delimiter::Brace) || peek_punct(";"); },
                            [&](WherePredicate*& value) { return (value = where_predicate()) != nullptr; });
  if (!ok) return false;
  out = clause;
  return true;
}

WherePredicate* Parser::where_predicate() {
  if (peek_lifetime()) {
    auto* predicate = make_node<LifetimePredicate>(arena());
    // The result can be ignored, as peek_lifetime has just succeeded.
    expect_lifetime(predicate->lifetime);
    if (!expect_punct(":", predicate->colon) || !lifetime_bounds(predicate->bounds)) return nullptr;
    return predicate;
  }
  auto* predicate = make_node<TypePredicate>(arena());
  // The binder is taken before the type, so in `for<'a> fn(&'a u8): Tr` it belongs to the
  // predicate and not to the bare fn type.
  if (peek_keyword("for")) {
    predicate->binder = bound_lifetimes();
    if (!predicate->binder) return nullptr;
  }
  predicate->bounded = type();
  if (!predicate->bounded || !expect_punct(":", predicate->colon)) return nullptr;
  return bounds(predicate->bounds, false) ? predicate : nullptr;
}

BoundLifetimes* Parser::bound_lifetimes() {
  auto* binder = arena().make<BoundLifetimes>();
  if (!expect_keyword("for", binder->for_kw)) return nullptr;
  return param_list(*this, binder->lt, binder->params, binder->gt) ? binder : nullptr;
}

// An empty list succeeds, so `T:` is accepted. A caller that needs at least one bound has to check
// for it first, as object_bounds does.
bool Parser::bounds(Punctuated<TypeParamBound*>& out, bool allow_precise_capture) {
  BoundPairs pairs;
  if (!more_bounds(*this, pairs, allow_precise_capture)) return false;
  out.pairs = finish(pairs);
  return true;
}

TypeParamBound* Parser::bound(bool allow_precise_capture) {
  // Bounds and types can contain each other without end, as in `A<dyn B<dyn C>>`, so each bound
  // holds a nesting level while it is parsed.
  Nest nest(*this);
  if (!nest.ok()) return nullptr;
  if (!peek_group(Delimiter::Parenthesis)) return unparenthesized_bound(*this, allow_precise_capture);
  TypeParamBound* out = nullptr;
  Delim paren;
  const bool ok = in_group(Delimiter::Parenthesis, paren, [&] {
    // Only one pair of parentheses is taken: `(Tr)` is a bound, while in `((Tr))` the inner group
    // cannot begin a path and fails.
    out = unparenthesized_bound(*this, allow_precise_capture);
    return out != nullptr;
  });
  if (!ok) return nullptr;
  out->paren = paren;
  return out;
}

bool Parser::lifetime_bounds(Punctuated<Lifetime>& out) {
  // The list ends at the first token that is not a lifetime, so no closing token has to be known
  // here: `,`, `>`, `=` and `{` all end it.
  return separated(out, "+", [&] { return !peek_lifetime(); },
                   [&](Lifetime& value) { return expect_lifetime(value); });
}

}  // namespace tether
