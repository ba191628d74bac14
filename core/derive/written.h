// Nodes the derive parses from text that it writes itself: the lifetimes it
// names and the predicates it has just written (`T: 'static`, a field's
// bound). Such a parse cannot fail; if it did, that is a fault in the
// derive, not in the user's item, so it never becomes the user's compile
// error. Where exceptions are on it is thrown as an InternalError, which the
// edges (the C ABI, the expander) report as an internal error; the plug-in,
// built without exceptions, stops with the message instead.
#pragma once

#if __cpp_exceptions
#include <stdexcept>
#endif

#include "syntax/ast.h"
#include "tokens/arena.h"
#include "tokens/text.h"
#include "tokens/token.h"

namespace tether {

#if __cpp_exceptions
class InternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
#endif

[[noreturn]] void internal_error(const Text& what);

// `tokens` as one where-predicate. The tokens are copied into `arena`,
// since the predicate points into them.
WherePredicate* parse_written_predicate(const TokenStream& tokens, Arena& arena);

}  // namespace tether
