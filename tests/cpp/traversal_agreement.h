// Whether the read-only and the rewriting traversals agree on a syntax
// tree: they call the same hooks in the same order, each on a node that
// starts at the same token; the fold's copy holds each lifetime hook's
// result in place of the lifetime it was handed; and parameter detection
// finds a lifetime exactly when the derive's replacement replaces one, and
// a type parameter exactly where Visit meets it as a plain type path. Each
// check gives "" when they agree, else the first difference.
#pragma once

#include <string>

#include "syntax/ast.h"
#include "test_support.h"

namespace tether::testing {

// `lexed` holds the tokens the node was parsed from; the fold's copies go to
// its arena.
std::string traversal_disagreement(const Type& node, Lexed& lexed);
std::string traversal_disagreement(const Expr& node, Lexed& lexed);
// Every field type, generic parameter, where predicate and expression of
// the item.
std::string traversal_disagreement(const DeriveInput& item, Lexed& lexed);

}  // namespace tether::testing
