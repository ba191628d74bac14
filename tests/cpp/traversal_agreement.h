// Whether the read-only and the rewriting traversals reach the same parts of
// a syntax tree: the lifetimes that Visit meets are exactly those that Fold
// replaces, and the type paths of one plain identifier that Visit meets are
// exactly those that parameter detection sees. Each check gives "" when
// they agree, else the first difference.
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
