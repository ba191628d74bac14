// The manual-covariance impl: `transform_owned` rebuilds the value field by
// field through each field type's own impl, `transform` type-checks the
// same conversions on borrowed fields in a branch that never runs, and the
// where clause requires the impls that the conversions use.
//
// No reference may point at a field of a `#[repr(packed)]` struct, which
// may be unaligned, not even in code that never runs. There `transform`
// checks the same conversions on borrows of the fields moved out of an owned
// value, in a closure that is never called.
#include "derive/manual.h"

#include "derive/field_proofs.h"
#include "derive/mentions.h"
#include "derive/opaque_fields.h"
#include "syntax/print.h"
#include "tokens/builder.h"
#include "variants/variants.h"

namespace tether {

namespace {

// The variant list holds the variants of a struct or an enum; a union's
// fields overlap and cannot be converted one by one.
constexpr const char* kUnionRefused = "derive(Tetherable) cannot prove covariance manually for a union";

// Room for the arms of a small item, so they do not grow a tree at a time.
constexpr size_t kArmsReserve = 256;

struct Walks {
  TokenStream owned_arms;
  TokenStream borrowed_arms;
  Scratch<WherePredicate*> field_bounds;
  Fault fault;  // when raised, the walks are incomplete and are not written
};

// `packed` among a `repr`'s arguments, also as a macro's fragment.
bool names_packed(TokenSlice args) {
  for (uint32_t i = 0; i < args.size; i = args[i].next(i)) {
    if (args[i].is_ident("packed")) return true;
    if (args[i].kind == TokenKind::Group && args[i].delimiter == Delimiter::None &&
        names_packed(args.group_contents(i)))
      return true;
  }
  return false;
}

// `#[repr(packed)]`, `#[repr(C, packed(2))]`.
bool is_packed(const List<Attribute>& attrs) {
  for (const Attribute& attr : attrs) {
    const Path* path = attr.path;
    if (attr.args_kind == AttrArgsKind::Delimited && path && path->segments.size() == 1 &&
        path->segments[0].ident.is("repr") && names_packed(attr.args))
      return true;
  }
  return false;
}

bool is_deprecated(const List<Attribute>& attrs) {
  for (const Attribute& attr : attrs) {
    const Path* path = attr.path;
    if (path && !path->leading_colon.present() && path->segments.size() == 1 &&
        path->segments[0].ident.is("deprecated"))
      return true;
  }
  return false;
}

bool any_field_deprecated(const Fields& fields) {
  for (const auto& pair : fields.fields.pairs) {
    if (is_deprecated(pair.value.attrs)) return true;
  }
  return false;
}

// The patterns and constructions name every variant and field, so a
// deprecated one would warn, or fail under `deny(deprecated)`, in code the
// user did not write.
bool names_deprecated_member(const DeriveInput& input) {
  if (input.data_kind != DataKind::Enum) return any_field_deprecated(input.fields);
  for (const auto& pair : input.variants.pairs) {
    if (is_deprecated(pair.value.attrs) || any_field_deprecated(pair.value.fields)) return true;
  }
  return false;
}

// The owned walk runs first: it alone fills the field bounds.
void walk_fields(const VariantList& variants, const ParamNameSet& names, const TokenSlice& crate_path, Arena& arena,
                 bool packed, Walks& walks) {
  variants.variant_arms(
      [&](const VariantEntry& entry, TokenStream& out) {
        construction(
            entry,
            [&](const Field& field, uint32_t index, TokenStream& value) {
              owned_conversion(field, index, names, crate_path, arena, walks.field_bounds, value, walks.fault);
            },
            out);
      },
      walks.owned_arms);
  variants.binding_arms(
      [&](const Binding& binding, TokenStream& out) {
        borrowed_assertion(binding, names, crate_path, arena, out, walks.fault, packed);
      },
      walks.borrowed_arms);
}

}  // namespace

Outcome manual_covariance_impl(const DeriveInput& input, const PreparedParams& params, Arena& arena, TokenStream& out,
                               Error& error) {
  VariantList variants;
  Error refusal;
  if (!VariantList::build(input, arena, variants, refusal)) {
    error = Error::at(input.keyword.span, kUnionRefused);
    return Outcome::Refused;
  }
  variants.set_binding_styles([](const Binding&) { return BindingStyle::ByMove; });

  const ParamNameSet names(params.type_names.data(), params.type_names.size());
  if (!refuse_opaque_field_types(input, names, error)) return Outcome::Refused;
  Walks walks;
  walks.owned_arms.trees.reserve(kArmsReserve);
  walks.borrowed_arms.trees.reserve(kArmsReserve);
  const bool packed = is_packed(input.attrs);
  walk_fields(variants, names, params.crate_path, arena, packed, walks);
  if (walks.fault.raised()) return fault_outcome(walks.fault, error);

  if (names_deprecated_member(input)) TokenBuilder(out).quote<"#[allow(deprecated)]">();
  one_lifetime_impl_head(params, walks.field_bounds, out);
  const uint32_t body = out.open_group_call_site(Delimiter::Brace);
  output_type_item(params, out);
  TokenBuilder b(out);
  if (packed) {
    b.quote<
        "#[inline] fn transform(&'a self) -> &'a $1 {"
        "  if false { let _ = |this: Self| match this { $0 }; } unsafe { ::core::mem::transmute(self) }"
        "}">({piece(walks.borrowed_arms), self_output(params)});
  } else {
    b.quote<
        "#[inline] fn transform(&'a self) -> &'a $1 {"
        "  if false { match self { $0 } } unsafe { ::core::mem::transmute(self) }"
        "}">({piece(walks.borrowed_arms), self_output(params)});
  }
  b.quote<"#[inline] fn transform_owned(self) -> $1 { match self { $0 } }">(
      {piece(walks.owned_arms), self_output(params)});
  shared_make_and_transform_mut(params, out);
  out.close_group(body);
  return Outcome::Impl;
}

}  // namespace tether
