/*
 * Turns the tokens of an item into one impl by parsing, reading the options, preparing the
 * parameters and choosing a writer by lifetime count. Each step can end the derive early, either
 * as a refusal that concerns the user's item or as a fault of the derive itself. Tokens go to the
 * output only in the last step, so the early exits leave it without a partial impl.
 */
#include "derive/derive.h"

#include "derive/manual.h"
#include "derive/options.h"
#include "derive/prepare.h"
#include "syntax/grammar.h"
#include "syntax/parse.h"

namespace tether {

namespace {

constexpr const char* kMultipleLifetimes = "derive(Tetherable) cannot have multiple lifetime parameters";

// Only the manual path gets the item and the error, since it alone reports an outcome of its own.
Outcome one_lifetime_impl(const DeriveInput& input, const DeriveOptions& options, const PreparedParams& params,
                          Arena& arena, TokenStream& impl, Error& error) {
  if (!options.manual_covariance) {
    covariant_impl(params, impl);
    return Outcome::Impl;
  }
  return manual_covariance_impl(input, params, arena, impl, error);
}

}  // namespace

Outcome tetherable_derive_impl(const DeriveInput& input, Arena& arena, TokenStream& impl, Error& error) {
  DeriveOptions options;
  if (!read_options(input.attrs, options, error)) return Outcome::Refused;
  Fault fault;
  PreparedParams params = prepare_params(input, arena, fault);
  // After a fault the prepared parameters are throwaway output, so this check must come before
  // their first use.
  if (fault.raised()) return fault_outcome(fault, error);
  params.crate_path = options.crate_path.slice();
  switch (params.lifetime_count) {
    case 0: lifetime_free_impl(params, impl); return Outcome::Impl;
    case 1: return one_lifetime_impl(input, options, params, arena, impl, error);
    default: error = Error::at(first_span(input.generics), kMultipleLifetimes); return Outcome::Refused;
  }
}

// Room for the fixed text of an impl and, for items of ordinary size, the
// names and types it repeats; a longer output grows as usual.
constexpr size_t kOutputBase = 256;
constexpr size_t kOutputPerInputTree = 4;
constexpr size_t kInputTreesReservedFor = 4096;

Outcome tetherable_derive(TokenSlice input, Arena& arena, TokenStream& impl, Error& error) {
  const DeriveInput* item = parse_derive_input(input, arena, error);
  // A null item with an empty error would give the compiler nothing to report, so it becomes a
  // fault with a message.
  if (item == nullptr) {
    if (!error.empty()) return Outcome::Refused;
    Fault fault;
    fault.raise("the item parser failed without a message");
    return fault_outcome(fault, error);
  }
  // The cap bounds the reservation: 10 input trees reserve room for 256 + 40 = 296 more, and 4096
  // or more for 16640.
  const size_t input_trees = input.size < kInputTreesReservedFor ? input.size : kInputTreesReservedFor;
  impl.trees.reserve(impl.trees.size() + kOutputBase + kOutputPerInputTree * input_trees);
  return tetherable_derive_impl(*item, arena, impl, error);
}

}  // namespace tether
