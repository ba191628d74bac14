// Faults in the derive itself, and the nodes it parses from text that it
// writes: the lifetimes it names and the predicates it has just written
// (`T: 'static`, a field's bound). Such a parse cannot fail; if it did, that
// is a fault in the derive, not in the user's item, so it never becomes the
// user's compile error. The plug-in is built without exceptions and must not
// stop the compiler that loaded it, so a fault is a value: the first one met
// is kept, the step that met it finishes with output that is thrown away, and
// the fault travels up to the entry, which reports it in place of the impl.
#pragma once

#include <cstdint>

#include "syntax/ast.h"
#include "syntax/error.h"
#include "util/arena.h"
#include "util/text.h"
#include "tokens/token.h"

namespace tether {

class Fault {
 public:
  // Keeps `what` unless a fault was met before.
  void raise(Text what);
  bool raised() const { return raised_; }
  const Text& what() const { return what_; }

 private:
  bool raised_ = false;
  Text what_;
};

// What became of one derive.
enum class Outcome : uint8_t {
  Impl,     // the impl was written
  Refused,  // the error is the user's: the parser's, or the derive's refusal of the item
  Fault,    // the error is a fault in the derive itself, at the call site
};

// The derive's result for a fault: `error` holds its message at the call site.
Outcome fault_outcome(const Fault& fault, Error& error);

// `tokens` as one where-predicate, or nullptr with `fault` raised. The tokens
// are copied into `arena`, since the predicate points into them.
WherePredicate* parse_written_predicate(const TokenStream& tokens, Arena& arena, Fault& fault);

}  // namespace tether
