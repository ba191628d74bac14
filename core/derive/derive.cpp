#include "derive/derive.h"


#include "derive/prepare.h"
#include "derive/written.h"
#include "syntax/parse.h"
#include "syntax/print.h"

namespace tether {

namespace {

constexpr const char* kMultipleLifetimes = "derive(Tetherable) cannot have multiple lifetime parameters";

// The span of a printed node is that of its first token: input spans are
// not merged into one reaching to the last token.
Span generics_span(const Generics& generics) {
  TokenStream printed;
  print(generics, printed);
  return printed.empty() ? Span::call_site() : printed.trees.front().span;
}

bool one_lifetime_impl(const DeriveInput& input, const PreparedParams& params, Arena& arena, TokenStream& impl,
                       Error& error) {
  if (!selects_manual_covariance(input.attrs)) {
    covariant_impl(params, impl);
    return true;
  }
  return manual_covariance_impl(input, params, arena, impl, error);
}

}  // namespace

bool tetherable_derive_impl(const DeriveInput& input, Arena& arena, TokenStream& impl, Error& error) {
  const PreparedParams params = prepare_params(input, arena);
  switch (params.lifetime_count) {
    case 0:
      lifetime_free_impl(params, impl);
      return true;
    case 1:
      return one_lifetime_impl(input, params, arena, impl, error);
    default:
      error = Error::at(generics_span(input.generics), kMultipleLifetimes);
      return false;
  }
}

// Room for the fixed text of an impl and, for items of ordinary size, the
// names and types it repeats; a longer output grows as usual.
constexpr size_t kOutputBase = 256;
constexpr size_t kOutputPerInputTree = 4;
constexpr size_t kInputTreesReservedFor = 4096;

bool tetherable_derive(TokenSlice input, Arena& arena, TokenStream& impl, Error& error) {
  const DeriveInput* item = parse_derive_input(input, arena, error);
  if (item == nullptr) {
    if (error.empty()) internal_error("the item parser failed without a message");
    return false;
  }
  const size_t input_trees = input.size < kInputTreesReservedFor ? input.size : kInputTreesReservedFor;
  impl.trees.reserve(impl.trees.size() + kOutputBase + kOutputPerInputTree * input_trees);
  return tetherable_derive_impl(*item, arena, impl, error);
}

}  // namespace tether
