#include "traversal_agreement.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "derive/lifetimes.h"
#include "derive/visitor.h"
#include "syntax/fold.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "syntax/visit.h"

namespace tether::testing {
namespace {

// Lifetimes by the span of their apostrophe, which the lexer makes unique.
using SpanList = std::vector<uint32_t>;

class Meetings : public Visit {
 public:
  SpanList lifetimes;
  std::set<std::string_view> plain_type_paths;

  void visit_lifetime(const Lifetime& node) override {
    lifetimes.push_back(node.apostrophe.bits);
    Visit::visit_lifetime(node);
  }
  void visit_type_path(const TypePath& node) override {
    const Path& path = node.path;
    if (!node.qself && !path.leading_colon.present() && path.segments.size() == 1 &&
        !path.segments[0].args) {
      plain_type_paths.insert(path.segments[0].ident.text);
    }
    Visit::visit_type_path(node);
  }
};

// Every lifetime becomes a call-site `'z`.
class Replacements : public Fold {
 public:
  using Fold::Fold;
  SpanList handed;

  Lifetime fold_lifetime(Lifetime node) override {
    handed.push_back(node.apostrophe.bits);
    Lifetime replacement;
    make_lifetime("'z", Span::call_site(), replacement);
    return replacement;
  }
};

// The apostrophes of the lifetimes in a stream that carry input spans; those
// at the call site are counted in `call_site`.
SpanList lifetimes_in(TokenSlice trees, size_t* call_site = nullptr) {
  SpanList spans;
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
    if (out.ident.text != node.ident.text) replaced_non_static = true;
    return out;
  }
};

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
  return {visitor.found_parameter, visitor.found_lifetime};
}

template <class Node>
std::string lifetime_disagreement(const Node& node, const Meetings& met, Lexed& lexed) {
  Replacements replacements(lexed.arena);
  TokenStream before, after;
  print(node, before);
  print(*fold(replacements, node), after);
  SpanList sorted_met = met.lifetimes, sorted_handed = replacements.handed;
  std::sort(sorted_met.begin(), sorted_met.end());
  std::sort(sorted_handed.begin(), sorted_handed.end());
  if (sorted_met != sorted_handed) {
    return "Visit meets lifetimes at " + described(met.lifetimes, lexed) + ", Fold is handed " +
           described(replacements.handed, lexed);
  }
  size_t new_lifetimes = 0;
  const SpanList kept = lifetimes_in(after.slice(), &new_lifetimes);
  SpanList gone;
  for (uint32_t bits : lifetimes_in(before.slice())) {
    if (std::find(kept.begin(), kept.end(), bits) == kept.end()) gone.push_back(bits);
  }
  std::sort(gone.begin(), gone.end());
  if (gone != sorted_met || new_lifetimes != met.lifetimes.size()) {
    return "Visit meets lifetimes at " + described(met.lifetimes, lexed) + ", the folded copy replaced " +
           described(gone, lexed) + " with " + std::to_string(new_lifetimes) + " new ones";
  }
  return {};
}

// Each identifier of the input, taken as the one type parameter, is found
// exactly when Visit meets it as a type path; a lifetime is found exactly
// when the derive's replacement replaces one other than `'static` (both
// count free lifetimes only).
template <class Node>
std::string detection_disagreement(const Node& node, const Meetings& met, Lexed& lexed) {
  FreeReplacements replacements(lexed.arena);
  fold(replacements, node);
  if (detected(node, ParamNameSet()).lifetime != replacements.replaced_non_static) {
    return replacements.replaced_non_static ? "detection misses a lifetime that the replacement replaces"
                                            : "detection finds a lifetime that the replacement keeps";
  }
  for (const TokenTree& tree : lexed.tokens.trees) {
    if (tree.kind != TokenKind::Ident) continue;
    const Ident name{tree.text, tree.span};
    const bool found = detected(node, ParamNameSet(&name, 1)).parameter;
    if (found != met.plain_type_paths.contains(tree.text)) {
      return "`" + std::string(tree.text) + "` as a parameter: detection " + (found ? "finds" : "misses") +
             " it, Visit " + (found ? "does not meet it" : "meets it") + " as a type path";
    }
  }
  return {};
}

template <class Node>
std::string disagreement(const Node& node, Lexed& lexed) {
  Meetings met;
  visit(met, node);
  std::string difference = lifetime_disagreement(node, met, lexed);
  return difference.empty() ? detection_disagreement(node, met, lexed) : difference;
}

}  // namespace

std::string traversal_disagreement(const Type& node, Lexed& lexed) { return disagreement(node, lexed); }
std::string traversal_disagreement(const Expr& node, Lexed& lexed) { return disagreement(node, lexed); }

std::string traversal_disagreement(const DeriveInput& item, Lexed& lexed) {
  std::string difference;
  const auto check = [&](const auto* node) {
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
  check_fields(item.fields);
  for (const auto& pair : item.variants.pairs) {
    check_fields(pair.value.fields);
    check(pair.value.discriminant);
  }
  return difference;
}

}  // namespace tether::testing
