#include "derive/prepare.h"

#include "derive/bounds.h"
#include "derive/lifetimes.h"
#include "syntax/parse.h"
#include "tokens/builder.h"
#include "util/sorted.h"

namespace tether {

namespace {

// Without the attributes as well: at derive time the only ones a type
// parameter can still carry are derive helpers (`#[tether(..)] T`, `#[other]
// T` beside `derive(Other)`), which name nothing in the impl.
TypeParam* without_default(const TypeParam& param, Arena& arena) {
  auto* decl = arena.make<TypeParam>(param);
  decl->attrs = List<Attribute>{};
  decl->bounds = output_bounds(param.bounds, arena);
  decl->eq = Punct{};
  decl->default_type = nullptr;
  return decl;
}

// `const N: usize`, without attributes (as a type parameter's) and default.
ConstParam* without_default(const ConstParam& param, Arena& arena) {
  auto* decl = arena.make<ConstParam>(param);
  decl->attrs = List<Attribute>{};
  OutputCopy copy(arena);
  decl->type = param.type ? copy.fold_type(*param.type) : nullptr;
  decl->eq = Punct{};
  decl->default_value = nullptr;
  return decl;
}

// The item's one lifetime parameter, or null.
const Lifetime* single_lifetime(const Generics& generics) {
  const Lifetime* found = nullptr;
  uint32_t count = 0;
  for (const auto& pair : generics.params.pairs) {
    if (const auto* param = node_as<LifetimeParam>(pair.value)) {
      found = &param->lifetime;
      ++count;
    }
  }
  return count == 1 ? found : nullptr;
}

// `T: 'static`, parsed from tokens written for it: the identifier keeps its
// input span, `:` and `'static` carry the call-site span.
WherePredicate* static_bound(const Ident& name, Arena& arena, Fault& fault) {
  TokenStream written;
  written.trees.reserve(4);
  written.push(TokenTree::ident(name.text, name.span, name.raw));
  TokenBuilder(written).quote<": 'static">();
  return parse_written_predicate(written, arena, fault);
}

// The names that share the namespace of `transform_mut`'s type parameter:
// the item's type and const parameters. A raw identifier names the same
// parameter as the plain one.
Scratch<tether::StringView> non_lifetime_param_names(const Generics& generics) {
  Scratch<tether::StringView> names;
  for (const auto& pair : generics.params.pairs) {
    const GenericParam& param = *pair.value;
    if (const auto* type = node_as<TypeParam>(&param)) names.push_back(type->ident.text);
    if (const auto* constant = node_as<ConstParam>(&param)) names.push_back(constant->ident.text);
  }
  sort_names(names.data(), names.size());
  return names;
}

tether::StringView callback_param_name(const Generics& generics, Arena& arena) {
  const Scratch<tether::StringView> taken = non_lifetime_param_names(generics);
  auto is_taken = [&](tether::StringView name) { return contains_name(taken.data(), taken.size(), name); };
  if (!is_taken("F")) return "F";
  for (uint32_t i = 0;; ++i) {
    Text candidate = "F";
    candidate.append_decimal(i);
    if (!is_taken(candidate)) return arena.save(candidate);
  }
}

// A raw `r#Output` names the same variant.
bool has_output_variant(const DeriveInput& input) {
  if (input.data_kind != DataKind::Enum) return false;
  for (const auto& pair : input.variants.pairs) {
    if (pair.value.ident.text == "Output") return true;
  }
  return false;
}

}  // namespace

PreparedParams prepare_params(const DeriveInput& input, Arena& arena, Fault& fault) {
  PreparedParams params;
  params.item_ident = input.ident;
  // Without a lifetime parameter the bounds stay as written; with one, the
  // bounds naming it move to predicates after `T: Sized` for a tail.
  const Lifetime* lifetime = single_lifetime(input.generics);
  if (lifetime) {
    if (WherePredicate* sized = sized_tail_predicate(input, arena, fault)) params.item_predicates.push_back(sized);
  }
  for (const auto& pair : input.generics.params.pairs) {
    const GenericParam& param = *pair.value;
    if (const auto* type = node_as<TypeParam>(&param)) {
      TypeParam* decl = without_default(*type, arena);
      if (lifetime) decl->bounds = LifetimeSplit(*lifetime, arena).split_param(*decl, params.item_predicates);
      params.decls.push_back(decl);
      params.names.push_back(decl->ident);
      params.type_names.push_back(decl->ident);
    }
    if (const auto* constant = node_as<ConstParam>(&param)) {
      params.decls.push_back(without_default(*constant, arena));
      params.names.push_back(constant->ident);
    }
    if (param.kind == GenericParamKind::Lifetime) ++params.lifetime_count;
  }
  where_predicates(input, lifetime, arena, params.item_predicates);
  for (const Ident& name : params.type_names) params.static_bounds.push_back(static_bound(name, arena, fault));
  params.callback_param = callback_param_name(input.generics, arena);
  params.has_output_variant = has_output_variant(input);
  return params;
}

}  // namespace tether
