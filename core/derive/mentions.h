// Parameter detection: whether a field type names one of the item's type
// parameters (as a path of one plain identifier, also inside an expression
// the type holds) and whether it mentions a free lifetime other than
// `'static` (FreeLifetimes).
#pragma once

#include "util/string_view.h"

#include "derive/lifetimes.h"
#include "syntax/ast.h"
#include "syntax/visit.h"

namespace tether {

// The item's type-parameter identifiers, compared by text: `r#T` and `T`
// name the same parameter; spans play no part.
class ParamNameSet {
 public:
  ParamNameSet() = default;
  ParamNameSet(const Ident* names, size_t count);

  bool contains(const Ident& ident) const;

 private:
  Scratch<tether::StringView> names_;  // sorted
};

class TypeVisitor : public Visit {
 public:
  explicit TypeVisitor(const ParamNameSet& names) : parameter_names(names) {}

  void visit_type(const Type& node) override;
  void visit_type_path(const TypePath& node) override;
  void visit_bound(const TypeParamBound& node) override;
  void visit_expr(const Expr& node) override;
  void visit_lifetime(const Lifetime& node) override;

  const ParamNameSet& parameter_names;
  bool found_parameter = false;
  bool found_lifetime = false;

 private:
  FreeLifetimes free_;
};

struct TypeMentions {
  bool parameter = false;
  bool lifetime = false;
};

TypeMentions check_type_for_parameters(const Type& type, const ParamNameSet& names);

}  // namespace tether
