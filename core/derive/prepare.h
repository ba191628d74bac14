// Preparation: the item's type parameters in the forms every impl template
// prints.
#pragma once

#include "derive/templates.h"
#include "derive/fault.h"
#include "syntax/ast.h"

namespace tether {

// The prepared values of the item; the predicates of the static bounds
// point into tokens kept in `arena`. A fault in the derive raises `fault`.
PreparedParams prepare_params(const DeriveInput& input, Arena& arena, Fault& fault);

}  // namespace tether
