// The manual-covariance impl: `transform_owned` rebuilds the value field by
// field through each field type's own impl, `transform` type-checks the
// same conversions on borrowed fields in a branch that never runs, and the
// where clause requires the impls that the conversions use.

#include "derive/field_proofs.h"
#include "derive/impls.h"
#include "derive/visitor.h"
#include "syntax/print.h"
#include "tokens/builder.h"
#include "variants/variants.h"

namespace tether {

namespace {

// Room for the arms of a small item, so they do not grow a tree at a time.
constexpr size_t kArmsReserve = 256;

struct Walks {
  TokenStream owned_arms;
  TokenStream borrowed_arms;
  Scratch<WherePredicate*> field_bounds;
};

// The owned walk runs first: it alone fills the field bounds.
void walk_fields(const VariantList& variants, const ParamNameSet& names, Arena& arena, Walks& walks) {
  variants.variant_arms(
      [&](const VariantEntry& entry, TokenStream& out) {
        construction(
            entry,
            [&](const Field& field, uint32_t index, TokenStream& value) {
              owned_conversion(field, index, names, arena, walks.field_bounds, value);
            },
            out);
      },
      walks.owned_arms);
  variants.binding_arms(
      [&](const Binding& binding, TokenStream& out) { borrowed_assertion(binding, names, arena, out); },
      walks.borrowed_arms);
}

}  // namespace

bool manual_covariance_impl(const DeriveInput& input, const PreparedParams& params, Arena& arena,
                            TokenStream& out, Error& error) {
  VariantList variants;
  Error refusal;
  if (!VariantList::build(input, arena, variants, refusal)) {
    error = Error::at(input.keyword.span, Text("derive(Tetherable) cannot prove covariance manually for a union: ") +
                                              refusal.messages.front().text);
    return false;
  }
  variants.set_binding_styles([](const Binding&) { return BindingStyle::ByMove; });

  const ParamNameSet names(params.names.data(), params.names.size());
  Walks walks;
  walks.owned_arms.trees.reserve(kArmsReserve);
  walks.borrowed_arms.trees.reserve(kArmsReserve);
  walk_fields(variants, names, arena, walks);

  one_lifetime_impl_head(params, walks.field_bounds, out);
  const uint32_t body = out.open_group_call_site(Delimiter::Brace);
  output_type_item(params, out);
  TokenBuilder(out).quote<
      "#[inline] fn transform(&'a self) -> &'a $2 {"
      "  if false { match self { $0 } } unsafe { ::core::mem::transmute(self) }"
      "}"
      "#[inline] fn transform_owned(self) -> $2 { match self { $1 } }">(
      {piece(walks.borrowed_arms), piece(walks.owned_arms), self_output(params)});
  shared_make_and_transform_mut(params, out);
  out.close_group(body);
  return true;
}

}  // namespace tether
