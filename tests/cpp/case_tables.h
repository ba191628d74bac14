// The suites' tables of inputs that the kind-coverage test
// (kind_coverage_test.cpp) reads as well: each table registers itself
// beside its definition, so a case added to it counts at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace tether::testing {

// How a case's text is read.
enum class CaseForm : uint8_t {
  Expr,       // an expression
  Item,       // a derive input
  MacroItem,  // a derive input whose `$(...)` are fragments (see with_invisible_groups)
};

struct CaseTable {
  const char* name;
  CaseForm form;
  std::vector<std::string_view> texts;
};

// Every table registered so far, in the order of registration.
const std::vector<CaseTable>& registered_case_tables();

// Registers a table; gives true, to initialise a constant at namespace scope.
bool register_case_table(CaseTable table);

template <size_t N>
bool register_case_table(const char* name, CaseForm form, const char* const (&texts)[N]) {
  return register_case_table(CaseTable{name, form, {std::begin(texts), std::end(texts)}});
}

// A table of structs, read through the member that holds the input.
template <class Case, size_t N>
bool register_case_table(const char* name, CaseForm form, const Case (&cases)[N], const char* Case::*text) {
  CaseTable table{name, form, {}};
  for (const Case& c : cases) table.texts.push_back(c.*text);
  return register_case_table(std::move(table));
}

}  // namespace tether::testing
