// The manual-covariance impl: the item converted field by field.
#pragma once

#include "derive/templates.h"
#include "derive/fault.h"
#include "syntax/ast.h"
#include "syntax/error.h"

namespace tether {

// Writes the impl to `out`, or writes nothing and refuses a union or
// reports a fault in the derive through `error`.
Outcome manual_covariance_impl(const DeriveInput& input, const PreparedParams& params, Arena& arena, TokenStream& out,
                               Error& error);

}  // namespace tether
