// The derive: item tokens in, the tokens of one `unsafe impl` of
// `tether::Tetherable<'a>` out, or the error that the compiler is to report
// in place of the impl. A pure function of its input; every text it creates
// lives in `arena`.
//
// Errors are values here: the edges (the C ABI for the compiler, the
// expander) turn them into compile-error tokens or diagnostics. A fault in
// the derive itself is a value too (derive/fault.h), returned as its own
// outcome and never as an error of the user's item.
#pragma once

#include "derive/fault.h"
#include "syntax/ast.h"
#include "syntax/error.h"
#include "util/arena.h"
#include "tokens/token.h"

namespace tether {

// Parses the item and appends its impl to `impl` (Outcome::Impl); or leaves
// `impl` as it was and sets `error` to the parser's error or the derive's
// refusal (Outcome::Refused), or to a fault in the derive (Outcome::Fault).
[[nodiscard]] Outcome tetherable_derive(TokenSlice input, Arena& arena, TokenStream& impl, Error& error);

// The dispatch on a parsed item: the lifetime-free impl for no lifetime
// parameter, the covariant or the manual-covariance impl for one, an error
// for two or more.
[[nodiscard]] Outcome tetherable_derive_impl(const DeriveInput& input, Arena& arena, TokenStream& impl, Error& error);

}  // namespace tether
