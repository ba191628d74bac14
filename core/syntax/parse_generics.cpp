// Generic parameters, bounds, higher-ranked binders and where clauses.
#include "syntax/parse_internal.h"

namespace tether {

using namespace parse_detail;

namespace {

using ParamPairs = Scratch<Punctuated<GenericParam*>::Pair>;

// `<` params `>`, the cursor at `<`; shared by generics and binders.
bool param_list(Parser& p, Punct& lt, Punctuated<GenericParam*>& out, Punct& gt) {
  if (!p.expect_punct("<", lt)) return false;
  ParamPairs params;
  while (!p.peek_punct(">")) {
    Punctuated<GenericParam*>::Pair pair;
    pair.value = p.generic_param();
    if (!pair.value) return false;
    const bool more = p.eat_punct(",", pair.sep);
    params.push_back(pair);
    if (!more) break;
  }
  out.pairs = p.finish(params);
  return p.expect_punct(">", gt);
}

LifetimeParam* lifetime_param(Parser& p, List<Attribute> attrs) {
  auto* param = p.arena().make<LifetimeParam>();
  param->attrs = attrs;
  if (!p.expect_lifetime(param->lifetime)) return nullptr;
  if (peek_colon(p) && p.eat_punct(":", param->colon) && !p.lifetime_bounds(param->bounds)) return nullptr;
  return param;
}

ConstParam* const_param(Parser& p, List<Attribute> attrs) {
  auto* param = p.arena().make<ConstParam>();
  param->attrs = attrs;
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
  auto* param = p.arena().make<TypeParam>();
  param->attrs = attrs;
  param->ident = p.take_ident();
  if (peek_colon(p) && p.eat_punct(":", param->colon) && !p.bounds(param->bounds, false)) return nullptr;
  if (peek_eq(p)) {
    p.eat_punct("=", param->eq);
    param->default_type = p.type();
    if (!param->default_type) return nullptr;
  }
  return param;
}

PreciseCapture* precise_capture(Parser& p) {
  auto* capture = p.arena().make<PreciseCapture>();
  p.eat_keyword("use", capture->use_kw);
  if (!p.expect_punct("<", capture->lt)) return nullptr;
  Scratch<Punctuated<CapturedParam>::Pair> params;
  while (!p.peek_punct(">")) {
    Punctuated<CapturedParam>::Pair pair;
    if (p.peek_lifetime()) {
      p.expect_lifetime(pair.value.lifetime);
    } else if (peek_name(p) || p.peek_keyword("Self")) {
      pair.value.ident = p.take_ident();
    } else {
      p.fail_expected("lifetime or type parameter");
      return nullptr;
    }
    const bool more = p.eat_punct(",", pair.sep);
    params.push_back(pair);
    if (!more) break;
  }
  capture->params.pairs = p.finish(params);
  return p.expect_punct(">", capture->gt) ? capture : nullptr;
}

// A bound without its own parentheses.
bool unparenthesized_bound(Parser& p, TypeParamBound& out, bool allow_precise_capture) {
  if (p.peek_lifetime()) {
    out.kind = BoundKind::Lifetime;
    return p.expect_lifetime(out.lifetime);
  }
  if (allow_precise_capture && p.peek_keyword("use") && p.peek_punct("<", 1)) {
    out.kind = BoundKind::PreciseCapture;
    out.capture = precise_capture(p);
    return out.capture != nullptr;
  }
  out.kind = BoundKind::Trait;
  out.trait = trait_bound(p, nullptr);
  return out.trait != nullptr;
}

}  // namespace

namespace parse_detail {

bool peek_bound_start(const Parser& p, bool allow_precise_capture) {
  return p.peek_lifetime() || p.peek_group(Delimiter::Parenthesis) || p.peek_punct("?") || p.peek_punct("~") ||
         p.peek_keyword("for") || p.peek_keyword("const") || p.peek_keyword("async") ||
         (allow_precise_capture && p.peek_keyword("use")) || peek_path_start(p);
}

TraitBound* trait_bound(Parser& p, BoundLifetimes* binder) {
  auto* bound = p.arena().make<TraitBound>();
  bound->binder = binder;
  if (!binder && p.peek_keyword("for")) {
    bound->binder = p.bound_lifetimes();
    if (!bound->binder) return nullptr;
  }
  if (p.eat_punct("~", bound->modifier)) {
    if (!p.expect_keyword("const", bound->const_kw)) return nullptr;
  } else {
    p.eat_keyword("const", bound->const_kw);
  }
  p.eat_keyword("async", bound->async_kw);
  if (!bound->modifier.present()) p.eat_punct("?", bound->modifier);
  if (!peek_path_start(p)) {
    p.fail_expected("trait bound");
    return nullptr;
  }
  bound->path = p.path_node(Parser::PathStyle::Type);
  return bound->path ? bound : nullptr;
}

bool more_bounds(Parser& p, BoundPairs& pairs, bool allow_precise_capture) {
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

bool Parser::generics(Generics& out) {
  if (!peek_punct("<")) return true;
  return param_list(*this, out.lt, out.params, out.gt);
}

GenericParam* Parser::generic_param() {
  List<Attribute> attrs;
  if (!outer_attributes(attrs)) return nullptr;
  auto* param = arena().make<GenericParam>();
  if (peek_lifetime()) {
    param->kind = GenericParamKind::Lifetime;
    param->lifetime = lifetime_param(*this, attrs);
    return param->lifetime ? param : nullptr;
  }
  if (peek_keyword("const")) {
    param->kind = GenericParamKind::Const;
    param->konst = const_param(*this, attrs);
    return param->konst ? param : nullptr;
  }
  if (peek_name(*this)) {
    param->kind = GenericParamKind::Type;
    param->type = type_param(*this, attrs);
    return param->type ? param : nullptr;
  }
  fail_expected("generic parameter");
  return nullptr;
}

bool Parser::where_clause(WhereClause*& out) {
  out = nullptr;
  if (!peek_keyword("where")) return true;
  auto* clause = arena().make<WhereClause>();
  eat_keyword("where", clause->where_kw);
  Scratch<Punctuated<WherePredicate*>::Pair> predicates;
  while (!at_end() && !peek_group(Delimiter::Brace) && !peek_punct(";")) {
    Punctuated<WherePredicate*>::Pair pair;
    pair.value = where_predicate();
    if (!pair.value) return false;
    const bool more = eat_punct(",", pair.sep);
    predicates.push_back(pair);
    if (!more) break;
  }
  clause->predicates.pairs = finish(predicates);
  out = clause;
  return true;
}

WherePredicate* Parser::where_predicate() {
  auto* predicate = arena().make<WherePredicate>();
  if (peek_lifetime()) {
    predicate->kind = WherePredicateKind::Lifetime;
    expect_lifetime(predicate->lifetime);
    if (!expect_punct(":", predicate->colon) || !lifetime_bounds(predicate->lifetime_bounds)) return nullptr;
    return predicate;
  }
  predicate->kind = WherePredicateKind::Type;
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

bool Parser::bounds(Punctuated<TypeParamBound*>& out, bool allow_precise_capture) {
  BoundPairs pairs;
  if (!more_bounds(*this, pairs, allow_precise_capture)) return false;
  out.pairs = finish(pairs);
  return true;
}

TypeParamBound* Parser::bound(bool allow_precise_capture) {
  Nest nest(*this);
  if (!nest.ok()) return nullptr;
  auto* out = arena().make<TypeParamBound>();
  if (!peek_group(Delimiter::Parenthesis)) return unparenthesized_bound(*this, *out, allow_precise_capture) ? out : nullptr;
  const bool ok = in_group(Delimiter::Parenthesis, out->paren,
                           [&] { return unparenthesized_bound(*this, *out, allow_precise_capture); });
  return ok ? out : nullptr;
}

bool Parser::lifetime_bounds(Punctuated<Lifetime>& out) {
  Scratch<Punctuated<Lifetime>::Pair> bounds;
  while (peek_lifetime()) {
    Punctuated<Lifetime>::Pair pair;
    expect_lifetime(pair.value);
    const bool more = eat_punct("+", pair.sep);
    bounds.push_back(pair);
    if (!more) break;
  }
  out.pairs = finish(bounds);
  return true;
}

}  // namespace tether
