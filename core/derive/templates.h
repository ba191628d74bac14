// The impl templates (templates.cpp) and what the dispatch prepares once
// per invocation and hands to each of them: the item's name and its type
// parameters in three forms.
#pragma once

#include <cstdint>

#include "syntax/ast.h"
#include "tokens/builder.h"

namespace tether {

struct PreparedParams {
  Ident item_ident;                        // with its input span
  Scratch<const GenericParam*> decls;      // type and const parameters without defaults
  Scratch<Ident> names;                    // their identifiers
  Scratch<Ident> type_names;               // the type parameters' identifiers
  Scratch<WherePredicate*> static_bounds;  // `T: 'static` for each type parameter
  // The item's own requirements, after the static and field bounds: an
  // unsized tail's `T: Sized`, the bounds naming the item's lifetime, the
  // item's where clause.
  Scratch<WherePredicate*> item_predicates;
  uint32_t lifetime_count = 0;
  // The name of `transform_mut`'s type parameter: "F", or the first of
  // "F0", "F1", ... when the item declares a generic parameter named "F".
  tether::StringView callback_param = "F";
  // The item is an enum with a variant named `Output`, for which
  // `Self::Output` would be ambiguous between the variant and the
  // associated type.
  bool has_output_variant = false;
  // The root of the runtime's paths, from `#[tether(crate = ..)]`; empty:
  // `tether` (derive/options.h).
  TokenSlice crate_path;
};

// How the templates name the associated type: `Self::Output`, or
// `<Self as tether::Tetherable<'a>>::Output` for an enum with a variant
// named `Output`.
Piece self_output(const PreparedParams& params);

// `unsafe impl<'a, ..> tether::Tetherable<'a> for Name<..>`: the lifetime-free
// and the covariant impls (the manual-covariance impl: derive/manual.h).
void lifetime_free_impl(const PreparedParams& params, TokenStream& out);
void covariant_impl(const PreparedParams& params, TokenStream& out);
// The parts that the covariant and the manual-covariance impls share: the
// head up to the impl body (static bounds, then any field bounds, then the
// item's predicates, each followed by `,`), the `Output` item, and the `make` and `transform_mut` items.
void one_lifetime_impl_head(const PreparedParams& params, const Scratch<WherePredicate*>& field_bounds,
                            TokenStream& out);
void output_type_item(const PreparedParams& params, TokenStream& out);
// The `make` and `transform_mut` items shared by the covariant and the
// manual-covariance impls.
void shared_make_and_transform_mut(const PreparedParams& params, TokenStream& out);

}  // namespace tether
