// Preparation and dispatch: the item's type parameters in the forms every
// impl template prints, and the choice between the three forms of impl.
#pragma once

#include "derive/impls.h"
#include "syntax/ast.h"
#include "syntax/error.h"

namespace tether {

// Fills `params` from the item; the predicates of the static bounds are
// parsed from tokens kept in `arena`. Fails only if such a predicate does
// not parse, which an identifier never causes.
bool prepare_params(const DeriveInput& input, Arena& arena, PreparedParams& params, Error& error);

// Whether one of the item's outer attributes has a delimited argument list
// holding exactly the identifier `prove_covariance_manually`.
bool selects_manual_covariance(const List<Attribute>& attrs);

// The impl for a parsed item, or compile-error tokens.
void tetherable_derive_impl(const DeriveInput& input, Arena& arena, TokenStream& out);

}  // namespace tether
