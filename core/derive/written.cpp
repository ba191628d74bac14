#include "derive/written.h"

#include <algorithm>

#include "syntax/parse.h"

namespace tether {

void internal_error(const std::string& what) { throw InternalError(what); }

WherePredicate* parse_written_predicate(const TokenStream& tokens, Arena& arena) {
  TokenTree* kept = arena.make_array<TokenTree>(tokens.size());
  std::copy(tokens.trees.begin(), tokens.trees.end(), kept);
  Error error;
  WherePredicate* predicate = parse_where_predicate({kept, tokens.size()}, arena, error);
  if (predicate == nullptr) {
    const std::string reason = error.empty() ? "no message" : error.messages.front().text;
    internal_error("a predicate the derive wrote does not parse: " + reason);
  }
  return predicate;
}

}  // namespace tether
