#include "derive/derive.h"


#include "derive/prepare.h"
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

void one_lifetime_impl(const DeriveInput& input, const PreparedParams& params, Arena& arena, TokenStream& out) {
  if (!selects_manual_covariance(input.attrs)) return covariant_impl(params, out);
  const size_t start = out.trees.size();
  Error error;
  if (manual_covariance_impl(input, params, arena, out, error)) return;
  out.trees.resize(start);
  if (error.empty()) error = Error::at(input.ident.span, "derive(Tetherable) cannot prove covariance manually");
  append_compile_error(error, arena, out);
}

}  // namespace

void tetherable_derive_impl(const DeriveInput& input, Arena& arena, TokenStream& out) {
  PreparedParams params;
  Error error;
  if (!prepare_params(input, arena, params, error)) return append_compile_error(error, arena, out);
  switch (params.lifetime_count) {
    case 0: return lifetime_free_impl(params, out);
    case 1: return one_lifetime_impl(input, params, arena, out);
    default: return append_compile_error(Error::at(generics_span(input.generics), kMultipleLifetimes), arena, out);
  }
}

// Room for the fixed text of an impl and, for items of ordinary size, the
// names and types it repeats; a longer output grows as usual.
constexpr size_t kOutputBase = 256;
constexpr size_t kOutputPerInputTree = 4;
constexpr size_t kInputTreesReservedFor = 4096;

void tetherable_derive(TokenSlice input, Arena& arena, TokenStream& output) {
  const size_t input_trees = input.size < kInputTreesReservedFor ? input.size : kInputTreesReservedFor;
  output.trees.reserve(output.trees.size() + kOutputBase + kOutputPerInputTree * input_trees);
  Error error;
  const DeriveInput* item = parse_derive_input(input, arena, error);
  if (item == nullptr) {
    if (error.empty()) error = Error::at(Span::call_site(), "cannot parse the item");
    return append_compile_error(error, arena, output);
  }
  tetherable_derive_impl(*item, arena, output);
}

}  // namespace tether
