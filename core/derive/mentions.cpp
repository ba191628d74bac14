/*
 * Walks a type once and records in two flags whether it names a type parameter and whether it
 * holds a free lifetime. The visitor opens the same FreeLifetimes scopes as the replacing fold, so
 * both agree on which lifetimes are bound. The flags are set and not cleared, so a visitor serves
 * one type.
 */
#include "derive/mentions.h"

#include "util/sorted.h"

namespace tether {

namespace {

// No qualified self, no leading `::`, one segment, no arguments of any kind
// (not even an empty `<>`).
const Ident* single_identifier(const TypePath& node) {
  const Path& path = node.path;
  if (node.qself || path.leading_colon.present() || path.segments.size() != 1) return nullptr;
  const PathSegment& segment = path.segments[0];
  return segment.args ? nullptr : &segment.ident;
}

}  // namespace

ParamNameSet::ParamNameSet(const Ident* names, size_t count) {
  names_.reserve(count);
  for (size_t i = 0; i < count; ++i) names_.push_back(names[i].text);
  // The set keeps views of the names' text, which must outlive it, and contains looks them up in
  // this sorted order.
  sort_names(names_.data(), names_.size());
}

bool ParamNameSet::contains(const Ident& ident) const {
  return contains_name(names_.data(), names_.size(), ident.text);
}

void TypeVisitor::visit_type(const Type& node) {
  const auto scope = free_.binder_of(node);
  Visit::visit_type(node);
}

void TypeVisitor::visit_bound(const TypeParamBound& node) {
  const auto scope = free_.binder_of(node);
  Visit::visit_bound(node);
}

void TypeVisitor::visit_expr(const Expr& node) {
  const auto scope = free_.expression();
  Visit::visit_expr(node);
}

void TypeVisitor::visit_type_path(const TypePath& node) {
  const Ident* ident = single_identifier(node);
  // `Vec<T>` fails here because its segment has arguments; the base visit below then reaches `T`
  // and sets the flag.
  if (ident && parameter_names.contains(*ident)) found_parameter = true;
  Visit::visit_type_path(node);
}

void TypeVisitor::visit_lifetime(const Lifetime& node) {
  if (free_.is_free(node) && node.ident.text != "static") found_lifetime = true;
  Visit::visit_lifetime(node);
}

TypeMentions check_type_for_parameters(const Type& type, const ParamNameSet& names) {
  TypeVisitor visitor(names);
  visitor.visit_type(type);
  return {visitor.found_parameter, visitor.found_lifetime};
}

}  // namespace tether
