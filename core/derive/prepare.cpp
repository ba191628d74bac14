#include "derive/prepare.h"

#include "derive/lifetimes.h"
#include "syntax/parse.h"
#include "tokens/builder.h"
#include "util/sorted.h"

namespace tether {

namespace {

// Without the attributes as well: at derive time the only ones a type
// parameter can still carry are derive helpers (`#[tether(..)] T`, `#[other]
// T` beside `derive(Other)`), which name nothing in the impl.
TypeParam without_default(const TypeParam& param, Arena& arena) {
  TypeParam decl = param;
  decl.attrs = List<Attribute>{};
  decl.bounds = output_copy(param.bounds, arena);
  decl.eq = Punct{};
  decl.default_type = nullptr;
  return decl;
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
Scratch<std::string_view> non_lifetime_param_names(const Generics& generics) {
  Scratch<std::string_view> names;
  for (const auto& pair : generics.params.pairs) {
    const GenericParam& param = *pair.value;
    if (const auto* type = node_as<TypeParam>(&param)) names.push_back(type->ident.text);
    if (const auto* constant = node_as<ConstParam>(&param)) names.push_back(constant->ident.text);
  }
  sort_names(names.data(), names.size());
  return names;
}

std::string_view callback_param_name(const Generics& generics, Arena& arena) {
  const Scratch<std::string_view> taken = non_lifetime_param_names(generics);
  auto is_taken = [&](std::string_view name) { return contains_name(taken.data(), taken.size(), name); };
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

bool attribute_selects_manual_covariance(const Attribute& attr) {
  if (attr.args_kind != AttrArgsKind::Delimited) return false;
  Ident argument;
  return parse_single_ident(attr.args, argument) && argument.is("prove_covariance_manually");
}

}  // namespace

PreparedParams prepare_params(const DeriveInput& input, Arena& arena, Fault& fault) {
  PreparedParams params;
  params.item_ident = input.ident;
  for (const auto& pair : input.generics.params.pairs) {
    const GenericParam& param = *pair.value;
    if (const auto* type = node_as<TypeParam>(&param)) params.decls.push_back(without_default(*type, arena));
    if (param.kind == GenericParamKind::Lifetime) ++params.lifetime_count;
  }
  for (const TypeParam& decl : params.decls) params.names.push_back(decl.ident);
  for (const Ident& name : params.names) params.static_bounds.push_back(static_bound(name, arena, fault));
  params.callback_param = callback_param_name(input.generics, arena);
  params.has_output_variant = has_output_variant(input);
  return params;
}

bool selects_manual_covariance(const List<Attribute>& attrs) {
  for (const Attribute& attr : attrs) {
    if (attribute_selects_manual_covariance(attr)) return true;
  }
  return false;
}

}  // namespace tether
