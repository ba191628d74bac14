/*
 * Runs a read-only traversal and a rewriting one over the same node and turns the first difference
 * into a message. Small recording subclasses of `Visit` and `Fold` gather the evidence: hook calls
 * as strings, lifetimes as span bits, plain type names as a set. `disagreement` applies three
 * checks to one node and stops at the first that reports something; the item entry point feeds it
 * each part of an item in turn. Nodes are compared through their printed tokens and the spans
 * these carry, so the `Lexed` they were parsed from must stay alive throughout.
 */
#include "traversal_agreement.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "derive/lifetimes.h"
#include "derive/mentions.h"
#include "syntax/fold.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "syntax/visit.h"

namespace tether::testing {
namespace {

// Lifetimes by the span of their apostrophe, which the lexer makes unique.
using SpanList = std::vector<uint32_t>;

// Every hook that both traversals have: its name, its node and what the
// fold returns; and those whose fold takes its node by value.
#define TETHER_SHARED_HOOKS(X)                                     \
  X(type, Type, Type*)                                             \
  X(type_path, TypePath, TypePath*)                                \
  X(qself, QSelf, QSelf*)                                          \
  X(path, Path, Path)                                              \
  X(path_segment, PathSegment, PathSegment)                        \
  X(path_args, PathArgs, PathArgs*)                                \
  X(generic_arg, GenericArg, GenericArg*)                          \
  X(angle_bracketed_args, AngleBracketedArgs, AngleBracketedArgs*) \
  X(bound, TypeParamBound, TypeParamBound*)                        \
  X(bound_lifetimes, BoundLifetimes, BoundLifetimes*)              \
  X(generic_param, GenericParam, GenericParam*)                    \
  X(where_predicate, WherePredicate, WherePredicate*)              \
  X(macro, Macro, Macro)                                           \
  X(expr, Expr, Expr*)
#define TETHER_BY_VALUE_HOOKS(X) \
  X(lifetime, Lifetime)          \
  X(ident, Ident)

// Where a node starts: the span of its first token.
template <class Node>
Span first_span(const Node& node) {
  // Printing finds the first token without knowing how each kind of node is laid out. A node that
  // prints nothing gets a default span.
  TokenStream tokens;
  print(node, tokens);
  if (tokens.empty()) return {};
  const TokenTree& first = tokens.trees[0];
  return first.kind == TokenKind::Group ? first.open : first.span;
}
// For these exact types the plain overloads win over the template, and all but the angle-bracket
// case read the start from the node without printing it.
Span first_span(const Lifetime& node) { return node.apostrophe; }
Span first_span(const Ident& node) { return node.span; }
Span first_span(const PathSegment& node) { return node.ident.span; }
Span first_span(const PathArgs& node) {
  if (const auto* args = node_as<ParenthesizedArgs>(&node)) return args->paren.open;
  // Whatever is not parenthesized is cast without a check, so a further kind of `PathArgs` would
  // need its own branch before this line. The cast also selects the printing template; passing
  // `node` itself would call this overload again without end.
  return first_span(static_cast<const AngleBracketedArgs&>(node));
}

// The hooks a traversal called, in order, each with where its node starts.
struct HookCalls {
  // Held by reference: the record must not outlive the source whose span map turns handles into
  // positions.
  const Lexed& lexed;
  std::vector<std::string> calls;

  template <class Node>
  void note(const char* hook, const Node& node) {
    // A call becomes text such as `type 1:5`, so the two traversals compare by string equality
    // although the fold may hand its hooks other objects than the visitor does.
    calls.push_back(std::string(hook) + " " + position(first_span(node), lexed.spans));
  }
};

// Each override notes the node before handing it to the base class, so a parent is listed before
// its children. Without the base call the traversal would stop at the first node.
class VisitCalls : public Visit {
 public:
  explicit VisitCalls(HookCalls& calls) : calls_(calls) {}

#define TETHER_NOTE_VISIT(name, Node, ...)       \
  void visit_##name(const Node& node) override { \
    calls_.note(#name, node);                    \
    Visit::visit_##name(node);                   \
  }
  // The shared list passes three arguments and the by-value list two; the macro's `...` swallows
  // the fold's result type, so one macro serves both.
  TETHER_SHARED_HOOKS(TETHER_NOTE_VISIT)
  TETHER_BY_VALUE_HOOKS(TETHER_NOTE_VISIT)
#undef TETHER_NOTE_VISIT

 private:
  HookCalls& calls_;
};

// Notes at the same moment as `VisitCalls`, before the base class goes on; noting afterwards would
// list children first and make equal traversals look different.
class FoldCalls : public Fold {
 public:
  FoldCalls(Arena& arena, HookCalls& calls) : Fold(arena), calls_(calls) {}

#define TETHER_NOTE_FOLD(name, Node, Result)      \
  Result fold_##name(const Node& node) override { \
    calls_.note(#name, node);                     \
    return Fold::fold_##name(node);               \
  }
  TETHER_SHARED_HOOKS(TETHER_NOTE_FOLD)
#undef TETHER_NOTE_FOLD
#define TETHER_NOTE_FOLD_VALUE(name, Node) \
  Node fold_##name(Node node) override {   \
    calls_.note(#name, node);              \
    return Fold::fold_##name(node);        \
  }
  TETHER_BY_VALUE_HOOKS(TETHER_NOTE_FOLD_VALUE)
#undef TETHER_NOTE_FOLD_VALUE

 private:
  HookCalls& calls_;
};

// The type paths of one plain identifier that Visit meets.
class PlainTypePaths : public Visit {
 public:
  // Views, not copies: the names are usable only as long as the text behind the visited tree.
  std::set<std::string_view> names;

  void visit_type_path(const TypePath& node) override {
    const Path& path = node.path;
    // `T` counts, while `::T`, `a::T`, `<X>::T` and `T<u8>` do not, since a lone parameter name
    // has no qualifier, no second segment and no arguments.
    if (!node.qself && !path.leading_colon.present() && path.segments.size() == 1 && !path.segments[0].args) {
      names.insert(path.segments[0].ident.text);
    }
    // Going on is needed for nested paths: `Vec<T>` is not recorded itself, but the `T` in its
    // arguments is.
    Visit::visit_type_path(node);
  }
};

// Every lifetime becomes a call-site `'z`.
class Replacements : public Fold {
 public:
  using Fold::Fold;
  // Apostrophe spans in the order the fold handed them over; `replacement_disagreement` sorts a
  // copy before comparing.
  SpanList handed;

  Lifetime fold_lifetime(Lifetime node) override {
    handed.push_back(node.apostrophe.bits);
    Lifetime replacement;
    // The call-site span tells a replacement from any lifetime of the input, which is how
    // `lifetimes_in` counts the two apart.
    make_lifetime("'z", Span::call_site(), replacement);
    return replacement;
  }
};

// The apostrophes of the lifetimes in a stream that carry input spans; those
// at the call site are counted in `call_site`.
SpanList lifetimes_in(TokenSlice trees, size_t* call_site = nullptr) {
  SpanList spans;
  // Steps by one rather than by `next`, so the contents of groups, which follow their group in the
  // same array, are searched too. Writing the bound as `i + 1 < size` keeps an empty slice from
  // wrapping around.
  for (uint32_t i = 0; i + 1 < trees.size; ++i) {
    if (!trees[i].is_punct('\'') || trees[i + 1].kind != TokenKind::Ident) continue;
    if (!trees[i].span.is_call_site()) {
      spans.push_back(trees[i].span.bits);
    } else if (call_site) {
      ++*call_site;
    }
  }
  return spans;
}

// Takes the list by value, so sorting it for the message leaves the caller's order alone.
std::string described(SpanList spans, const Lexed& lexed) {
  std::sort(spans.begin(), spans.end());
  std::string out;
  for (uint32_t bits : spans) out += (out.empty() ? "" : " ") + position(Span{bits}, lexed.spans);
  return "[" + out + "]";
}

// The derive's replacement at `'static`, noting whether it replaced a
// lifetime of another name.
class FreeReplacements : public ReplaceLifetime {
 public:
  explicit FreeReplacements(Arena& arena) : ReplaceLifetime(arena, static_lt()) {}
  bool replaced_non_static = false;

  Lifetime fold_lifetime(Lifetime node) override {
    const Lifetime out = ReplaceLifetime::fold_lifetime(node);
    // Names are compared, not spans: `'a` turned into `'static` sets the flag, while `'static`
    // replaced by itself, or a lifetime the base class keeps, does not.
    if (out.ident.text != node.ident.text) replaced_non_static = true;
    return out;
  }
};

// One name for every kind of node lets the templates below pick the entry hook by the node's
// static type. A new kind needs an overload here and one in `visit`.
Type* fold(Fold& fold, const Type& node) { return fold.fold_type(node); }
Expr* fold(Fold& fold, const Expr& node) { return fold.fold_expr(node); }
GenericParam* fold(Fold& fold, const GenericParam& node) { return fold.fold_generic_param(node); }
WherePredicate* fold(Fold& fold, const WherePredicate& node) { return fold.fold_where_predicate(node); }

void visit(Visit& visit, const Type& node) { visit.visit_type(node); }
void visit(Visit& visit, const Expr& node) { visit.visit_expr(node); }
void visit(Visit& visit, const GenericParam& node) { visit.visit_generic_param(node); }
void visit(Visit& visit, const WherePredicate& node) { visit.visit_where_predicate(node); }

// Types go through the derive's own entry; other nodes through its visitor.
TypeMentions detected(const Type& node, const ParamNameSet& names) { return check_type_for_parameters(node, names); }
template <class Node>
TypeMentions detected(const Node& node, const ParamNameSet& names) {
  TypeVisitor visitor(names);
  visit(visitor, node);
  // Filled by position, so the order must stay parameter first, lifetime second, as in
  // `TypeMentions`.
  return {visitor.found_parameter, visitor.found_lifetime};
}

// The calls around the first place where two lists of hook calls differ.
std::string first_differing_call(const std::vector<std::string>& visited, const std::vector<std::string>& folded) {
  // Ends at the first unequal call, or at the length of the shorter list when that one is a prefix
  // of the other.
  size_t at = 0;
  while (at < visited.size() && at < folded.size() && visited[at] == folded[at]) ++at;
  if (at == visited.size() && at == folded.size()) return {};
  const auto around = [at](const std::vector<std::string>& calls) {
    std::string out;
    // Shows up to two calls before the difference and two after it: for `at` 5 these are calls 3
    // to 7, for `at` 1 calls 0 to 3. The test for `at < 2` keeps the unsigned subtraction from
    // wrapping.
    for (size_t i = at < 2 ? 0 : at - 2; i < calls.size() && i < at + 3; ++i) out += (i == at ? " > " : " ") + calls[i];
    return at < calls.size() ? out : out + " > (end)";
  };
  return "hook call " + std::to_string(at) + " differs: Visit" + around(visited) + "; Fold" + around(folded);
}

template <class Node>
std::string hook_disagreement(const Node& node, Lexed& lexed) {
  HookCalls visited{lexed, {}}, folded{lexed, {}};
  VisitCalls visit_calls(visited);
  visit(visit_calls, node);
  FoldCalls fold_calls(lexed.arena, folded);
  // The copy is dropped; only the calls made on the way matter here.
  fold(fold_calls, node);
  return first_differing_call(visited.calls, folded.calls);
}

// The fold's copy holds what the lifetime hook returned, in place of each
// lifetime it was handed, and every other lifetime as it was.
template <class Node>
std::string replacement_disagreement(const Node& node, Lexed& lexed) {
  Replacements replacements(lexed.arena);
  TokenStream before, after;
  print(node, before);
  print(*fold(replacements, node), after);
  size_t new_lifetimes = 0;
  // Input lifetimes that survived in the copy; the call-site ones are only counted, as they share
  // a single span.
  const SpanList kept = lifetimes_in(after.slice(), &new_lifetimes);
  SpanList gone;
  for (uint32_t bits : lifetimes_in(before.slice())) {
    if (std::find(kept.begin(), kept.end(), bits) == kept.end()) gone.push_back(bits);
  }
  std::sort(gone.begin(), gone.end());
  SpanList handed = replacements.handed;
  std::sort(handed.begin(), handed.end());
  // Both tests are needed. For `&'a &'b T`, two lifetimes are handed over, two are gone and two
  // are new. If the copy lost `'b` without writing its replacement, `gone` would still equal
  // `handed`, but only one new lifetime would be counted. A lifetime handed over twice makes
  // `handed` longer than `gone`.
  if (gone != handed || new_lifetimes != handed.size()) {
    return "Fold is handed lifetimes at " + described(handed, lexed) + ", its copy replaced " + described(gone, lexed) +
           " with " + std::to_string(new_lifetimes) + " new ones";
  }
  return {};
}

// Each identifier of the input, taken as the one type parameter, is found
// exactly when Visit meets it as a type path; a lifetime is found exactly
// when the derive's replacement replaces one other than `'static` (both
// count free lifetimes only).
template <class Node>
std::string detection_disagreement(const Node& node, Lexed& lexed) {
  PlainTypePaths met;
  visit(met, node);
  FreeReplacements replacements(lexed.arena);
  fold(replacements, node);
  // With no parameter names to look for, only the lifetime half of the result is of interest.
  if (detected(node, ParamNameSet()).lifetime != replacements.replaced_non_static) {
    return replacements.replaced_non_static ? "detection misses a lifetime that the replacement replaces"
                                            : "detection finds a lifetime that the replacement keeps";
  }
  // Tries every identifier of the source, also keywords, names inside groups and names outside
  // this node; for those that the node does not use as a plain type path, both sides must say no.
  for (const TokenTree& tree : lexed.tokens.trees) {
    if (tree.kind != TokenKind::Ident) continue;
    const Ident name{tree.text, tree.span};
    const bool found = detected(node, ParamNameSet(&name, 1)).parameter;
    if (found != met.names.contains(tree.text)) {
      return "`" + std::string(tree.text) + "` as a parameter: detection " + (found ? "finds" : "misses") +
             " it, Visit " + (found ? "does not meet it" : "meets it") + " as a type path";
    }
  }
  return {};
}

template <class Node>
std::string disagreement(const Node& node, Lexed& lexed) {
  // The three instantiations share one function type, which lets them stand in one list; a further
  // check must have the same signature.
  for (const auto check : {hook_disagreement<Node>, replacement_disagreement<Node>, detection_disagreement<Node>}) {
    std::string difference = check(node, lexed);
    if (!difference.empty()) return difference;
  }
  return {};
}

}  // namespace

std::string traversal_disagreement(const Type& node, Lexed& lexed) { return disagreement(node, lexed); }
std::string traversal_disagreement(const Expr& node, Lexed& lexed) { return disagreement(node, lexed); }

std::string traversal_disagreement(const DeriveInput& item, Lexed& lexed) {
  std::string difference;
  const auto check = [&](const auto* node) {
    // Keeps the first difference and skips whatever follows it. The null test lets optional parts,
    // such as a default value or a discriminant, be passed without asking first.
    if (difference.empty() && node != nullptr) difference = disagreement(*node, lexed);
  };
  for (const auto& pair : item.generics.params.pairs) check(pair.value);
  if (item.generics.where_clause) {
    for (const auto& pair : item.generics.where_clause->predicates.pairs) check(pair.value);
  }
  const auto check_fields = [&](const Fields& fields) {
    for (const auto& pair : fields.fields.pairs) {
      check(pair.value.type);
      check(pair.value.default_value);
    }
  };
  // The item's own fields and those of its variants are both walked, without asking which kind of
  // item it is.
  check_fields(item.fields);
  for (const auto& pair : item.variants.pairs) {
    check_fields(pair.value.fields);
    check(pair.value.discriminant);
  }
  return difference;
}

}  // namespace tether::testing
