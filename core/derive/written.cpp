#include "derive/written.h"

#include <cstdio>
#include <cstdlib>

#include "syntax/parse.h"

namespace tether {

// Where exceptions are on (the expander, the tests) the fault is thrown and
// the edges report it. The plug-in is built without exceptions; there it
// ends the process with the message, as a failed assertion would.
void internal_error(const Text& what) {
#if __cpp_exceptions
  throw InternalError(std::string(what.view()));
#else
  std::fprintf(stderr, "internal error in the derive: %.*s\n", static_cast<int>(what.size()), what.view().data());
  std::abort();
#endif
}

WherePredicate* parse_written_predicate(const TokenStream& tokens, Arena& arena) {
  TokenTree* kept = arena.make_array<TokenTree>(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) kept[i] = tokens.trees[i];
  Error error;
  WherePredicate* predicate = parse_where_predicate({kept, tokens.size()}, arena, error);
  if (predicate == nullptr) {
    const std::string_view reason = error.empty() ? "no message" : error.messages.front().text.view();
    internal_error(Text("a predicate the derive wrote does not parse: ") + reason);
  }
  return predicate;
}

}  // namespace tether
