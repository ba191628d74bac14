/*
 * Searches field types for the first one whose lifetimes cannot be seen and turns it into an
 * error. refuse_opaque_field_types passes one OpaqueTypeFinder over the fields, and the finder
 * checks a type before descending into it. A qualified path is also searched by a SelfFinder for a
 * nested `Self`. The finder keeps its first refusal, which refuse_in reads after each field.
 */
#include "derive/opaque_fields.h"

#include "syntax/grammar.h"
#include "syntax/visit.h"

namespace tether {

namespace {

constexpr const char* kMacroInFieldType =
    "derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, or "
    "leave out prove_covariance_manually";
constexpr const char* kAssociatedTypeInFieldType =
    "derive(Tetherable) cannot see through an associated type in a field type in manual-covariance mode: write the "
    "type out, or leave out prove_covariance_manually";
constexpr const char* kSelfInFieldType =
    "derive(Tetherable) cannot see through `Self` in a field type in manual-covariance mode: write the type out, or "
    "leave out prove_covariance_manually";

// The type inside parentheses and invisible groups: `(T)` and a `$t:ty`
// fragment name the type they hold.
const Type& unwrapped(const Type& type) {
  if (const auto* paren = node_as<TypeParen>(&type)) return unwrapped(*paren->elem);
  if (const auto* group = node_as<TypeGroup>(&type)) return unwrapped(*group->elem);
  return type;
}

// Arguments or a qualified self rule a path out, and `Self::Assoc` has two segments, so it is left
// to is_associated_type.
bool is_self(const TypePath& node) {
  const Path& path = node.path;
  return !node.qself && !path.leading_colon.present() && path.segments.size() == 1 && !path.segments[0].args &&
         path.segments[0].ident.is("Self");
}

// Whether `Self` occurs in a qualified path's self type or trait, outside
// expressions: `<Vec<Self> as Tr>::Assoc` depends on the item's lifetime as
// `<Self as Tr>::Assoc` does.
class SelfFinder : public Visit {
 public:
  void visit_type_path(const TypePath& node) override {
    // The flag is kept once set, and the descent stops there. For `Vec<Self>` the outer path does
    // not match, and the base visit then finds the argument.
    found = found || is_self(node);
    if (!found) Visit::visit_type_path(node);
  }
  void visit_expr(const Expr&) override {}

  bool found = false;
};

bool mentions_self(const QSelf& qself) {
  SelfFinder finder;
  finder.visit_qself(qself);
  return finder.found;
}

class OpaqueTypeFinder : public Visit {
 public:
  explicit OpaqueTypeFinder(const ParamNameSet& names) : names_(names) {}

  void visit_type(const Type& node) override {
    // Siblings of a refused type are still visited by the base traversal; this return keeps them
    // from overwriting the first span and message.
    if (refused) return;
    if (node.kind == TypeKind::Macro) return refuse(node, kMacroInFieldType);
    if (const auto* path = node_as<TypePath>(&node); path && is_associated_type(*path))
      return refuse(node, kAssociatedTypeInFieldType);
    if (const auto* path = node_as<TypePath>(&node); path && is_self(*path)) return refuse(node, kSelfInFieldType);
    // Reached when the type itself is acceptable, so its parts are checked next: in
    // `Vec<T::Assoc>` the error lands on `T`, not on `Vec`.
    Visit::visit_type(node);
  }
  void visit_expr(const Expr&) override {}

  bool refused = false;
  // Span and message have meaning only while `refused` is true.
  Span span;
  const char* message = nullptr;

 private:
  void refuse(const Type& node, const char* what) {
    refused = true;
    span = first_span(node);
    message = what;
  }

  bool is_self_or_parameter(const Ident& ident) const { return ident.is("Self") || names_.contains(ident); }

  bool is_self_or_parameter(const Type& type) const {
    // Unwrapping first makes `<(T) as Tr>::Assoc` count like `<T as Tr>::Assoc`.
    const auto* path = node_as<TypePath>(&unwrapped(type));
    if (!path || path->qself || path->path.leading_colon.present() || path->path.segments.size() != 1) return false;
    const PathSegment& segment = path->path.segments[0];
    return !segment.args && is_self_or_parameter(segment.ident);
  }

  // `T::Assoc`, `Self::Assoc`, `<T as Tr>::Assoc`, `<Self>::Assoc`,
  // `<Vec<Self> as Tr<Self>>::Assoc`. A path with a leading `::` starts at a
  // crate, not at a parameter.
  bool is_associated_type(const TypePath& node) const {
    // The first test catches a self type that is itself `Self` or a parameter; the second catches
    // `Self` deeper in the self type or in the trait's arguments. Without a qualified self, two
    // segments are needed, since a lone `T` is an ordinary parameter.
    if (node.qself) return is_self_or_parameter(*node.qself->self_type) || mentions_self(*node.qself);
    const Path& path = node.path;
    return !path.leading_colon.present() && path.segments.size() >= 2 && is_self_or_parameter(path.segments[0].ident);
  }

  const ParamNameSet& names_;
};

bool refuse_in(const Fields& fields, OpaqueTypeFinder& finder, Error& error) {
  for (const auto& pair : fields.fields.pairs) {
    finder.visit_type(*pair.value.type);
    if (finder.refused) {
      error = Error::at(finder.span, finder.message);
      return false;
    }
  }
  return true;
}

}  // namespace

bool refuse_opaque_field_types(const DeriveInput& input, const ParamNameSet& names, Error& error) {
  // One finder can serve all variants because the first refusal ends the search, so `refused` is
  // still false whenever a new field starts.
  OpaqueTypeFinder finder(names);
  if (input.data_kind != DataKind::Enum) return refuse_in(input.fields, finder, error);
  for (const auto& pair : input.variants.pairs) {
    if (!refuse_in(pair.value.fields, finder, error)) return false;
  }
  return true;
}

}  // namespace tether
