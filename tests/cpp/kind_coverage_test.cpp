// Every kind of every kind table (TETHER_*_KINDS in syntax/ast.h), and
// every kind of piece an expression holds, is reached by some case: a golden
// input under tests/data, a round-trip table or a macro-input case. The kinds are counted from the tables themselves,
// so a kind added without a case that parses to it fails here.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "case_tables.h"
#include "syntax/parse.h"
#include "syntax/visit.h"
#include "test_support.h"

namespace tether {
namespace {

using testing::CaseForm;
using testing::CaseTable;

// The node structs of one kind table, indexed by the kind's value, and
// which of them some case reached.
struct KindTable {
  const char* family;
  std::vector<const char*> nodes;
  std::vector<bool> reached = std::vector<bool>(nodes.size());

  template <class Kind>
  void reach(Kind kind) {
    reached.at(static_cast<size_t>(kind)) = true;
  }
};

#define TETHER_KIND_NODE_NAME(kind, node, ...) #node,

// The families of kinds: the hook that meets a node of the family, its
// base struct, its name and its kind table.
#define TETHER_KIND_FAMILIES(X)                                                        \
  X(path_args, PathArgs, "path arguments", TETHER_PATH_ARGS_KINDS)                     \
  X(generic_arg, GenericArg, "generic arguments", TETHER_GENERIC_ARG_KINDS)            \
  X(bound, TypeParamBound, "bounds", TETHER_BOUND_KINDS)                               \
  X(generic_param, GenericParam, "generic parameters", TETHER_GENERIC_PARAM_KINDS)     \
  X(where_predicate, WherePredicate, "where predicates", TETHER_WHERE_PREDICATE_KINDS) \
  X(type, Type, "types", TETHER_TYPE_KINDS)

// Records the kind of every node the traversal meets, and of every piece
// an expression holds.
class KindRecorder : public Visit {
 public:
#define TETHER_FAMILY_TABLE(hook, node, family, KINDS) KindTable hook{family, {KINDS(TETHER_KIND_NODE_NAME)}};
  TETHER_KIND_FAMILIES(TETHER_FAMILY_TABLE)
#undef TETHER_FAMILY_TABLE
  KindTable held{"held in expressions", {"type", "path", "turbofish"}};

  std::vector<const KindTable*> tables() const {
#define TETHER_FAMILY_ENTRY(hook, ...) &hook,
    return {TETHER_KIND_FAMILIES(TETHER_FAMILY_ENTRY) & held};
#undef TETHER_FAMILY_ENTRY
  }

#define TETHER_FAMILY_HOOK(hook, node_type, ...)      \
  void visit_##hook(const node_type& node) override { \
    hook.reach(node.kind);                            \
    Visit::visit_##hook(node);                        \
  }
  TETHER_KIND_FAMILIES(TETHER_FAMILY_HOOK)
#undef TETHER_FAMILY_HOOK

  // Met directly where only `<...>` can stand (an associated item's
  // generics, a method's `::<...>`).
  void visit_angle_bracketed_args(const AngleBracketedArgs& node) override {
    path_args.reach(node.kind);
    Visit::visit_angle_bracketed_args(node);
  }
  void visit_expr(const Expr& node) override {
    for (const Held& piece : node.held) held.reach(piece.kind);
    Visit::visit_expr(node);
  }
};
#undef TETHER_KIND_FAMILIES
#undef TETHER_KIND_NODE_NAME

// The golden inputs that parse as items: those of the derive, the manual
// form and the syntax kit but for the syntax kit's failures.
std::vector<std::string> golden_items() {
  std::vector<std::string> items;
  for (const char* folder : {"derive", "manual", "syntax"}) {
    for (const auto& input : testing::golden_inputs(folder)) {
      if (input.stem().string().rfind("fail_", 0) != 0) items.push_back(testing::read_file(input));
    }
  }
  return items;
}

// Parses one case and records the kinds it holds; a case that does not
// parse is a failure.
void record(std::string_view text, CaseForm form, KindRecorder& recorder) {
  testing::Source source(text);
  Error error;
  if (form == CaseForm::Expr) {
    const Expr* expr = parse_expr(source.tokens.slice(), source.arena, error);
    ASSERT_NE(expr, nullptr) << testing::first_message(error);
    recorder.visit_expr(*expr);
    return;
  }
  const TokenStream tokens =
      form == CaseForm::MacroItem ? testing::with_invisible_groups(source.tokens.slice()) : source.tokens;
  const DeriveInput* item = parse_derive_input(tokens.slice(), source.arena, error);
  ASSERT_NE(item, nullptr) << testing::first_message(error);
  recorder.visit_derive_input(*item);
}

TEST(KindCoverage, EveryKindIsReachedByACase) {
  KindRecorder recorder;
  for (const std::string& item : golden_items()) {
    SCOPED_TRACE(item);
    record(item, CaseForm::Item, recorder);
  }
  const std::vector<CaseTable>& tables = testing::registered_case_tables();
  ASSERT_FALSE(tables.empty());
  for (const CaseTable& table : tables) {
    for (std::string_view text : table.texts) {
      SCOPED_TRACE(std::string(table.name) + ": " + std::string(text));
      record(text, table.form, recorder);
    }
  }
  std::string unreached;
  for (const KindTable* table : recorder.tables()) {
    for (size_t k = 0; k < table->nodes.size(); ++k) {
      if (!table->reached[k]) unreached += std::string(" ") + table->nodes[k] + " (" + table->family + ")";
    }
  }
  EXPECT_EQ(unreached, "") << "no golden input, round-trip table or macro-input case holds these kinds";
}

}  // namespace

namespace testing {

namespace {
std::vector<CaseTable>& case_tables() {
  static std::vector<CaseTable> tables;
  return tables;
}
}  // namespace

const std::vector<CaseTable>& registered_case_tables() { return case_tables(); }

bool register_case_table(CaseTable table) {
  case_tables().push_back(std::move(table));
  return true;
}

}  // namespace testing
}  // namespace tether
