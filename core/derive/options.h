// The derive's options, read once from the item's outer attributes: whether
// the manual-covariance impl is asked for, and the path by which the
// generated code reaches the runtime crate.
//
// An attribute `#[tether(..)]` whose list holds a `crate` option is read as a
// list of options separated by `,`: `crate = path` (also `crate = "path"`)
// and `prove_covariance_manually`. Any other attribute selects the manual
// impl only when its delimited arguments are exactly the identifier
// `prove_covariance_manually`, whatever its path, and is otherwise ignored.
#pragma once

#include "syntax/ast.h"
#include "syntax/error.h"
#include "tokens/builder.h"
#include "tokens/token.h"

namespace tether {

struct DeriveOptions {
  bool manual_covariance = false;
  // The tokens of the `crate = ..` path; empty: the runtime is `tether`.
  TokenStream crate_path;
};

// Fills `options`; or returns false with `error` set at the offending token
// of an option list.
bool read_options(const List<Attribute>& attrs, DeriveOptions& options, Error& error);

// Writes the root of the runtime's paths: `crate_path`'s tokens, or the
// identifier `tether` at the call site when it is empty.
Piece crate_root(const TokenSlice& crate_path);

}  // namespace tether
