#include "derive/fault.h"

#include "syntax/parse.h"

namespace tether {

void Fault::raise(Text what) {
  if (raised_) return;
  raised_ = true;
  what_ = static_cast<Text&&>(what);
}

Outcome fault_outcome(const Fault& fault, Error& error) {
  error = Error::at(Span::call_site(), fault.what());
  return Outcome::Fault;
}

namespace {

#ifdef TETHER_TEST_FAULTS
// Only tests build with this define: there a predicate written for a name
// `__tether_fault` gets a stray `=` after it and fails to parse, so that a
// test can follow an internal fault out to the compiler. In every other
// build the name is a name like any other.
constexpr bool kTestFaults = true;
#else
constexpr bool kTestFaults = false;
#endif

bool spoiled_for_tests(const TokenStream& tokens) {
  return kTestFaults && !tokens.empty() && tokens.trees[0].is_ident("__tether_fault");
}

}  // namespace

WherePredicate* parse_written_predicate(const TokenStream& tokens, Arena& arena, Fault& fault) {
  const bool spoiled = spoiled_for_tests(tokens);
  const size_t size = tokens.size() + (spoiled ? 1 : 0);
  TokenTree* kept = arena.make_array<TokenTree>(size);
  for (size_t i = 0; i < tokens.size(); ++i) kept[i] = tokens.trees[i];
  if (spoiled) kept[size - 1] = TokenTree::punctuation('=', Spacing::Alone, Span::call_site());
  Error error;
  WherePredicate* predicate = parse_where_predicate({kept, static_cast<uint32_t>(size)}, arena, error);
  if (predicate == nullptr) {
    const tether::StringView reason = error.empty() ? "no message" : error.messages.front().text.view();
    fault.raise(Text("a predicate the derive wrote does not parse: ") + reason);
  }
  return predicate;
}

}  // namespace tether
