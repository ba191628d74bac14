// The variant helper: the view of a struct or enum as a list of variants,
// each field with a binding `__binding_N`, and the patterns, match arms and
// construction expressions written over it. Callbacks append their tokens
// to the stream they are given and are called once per variant, binding or
// field, in declaration order.
#pragma once

#include <cstdint>

#include "syntax/ast.h"
#include "syntax/error.h"
#include "util/function_ref.h"

namespace tether {

enum class BindingStyle : uint8_t { ByMove, ByMoveMut, ByRef, ByRefMut };

struct Binding {
  Ident ident;  // `__binding_N`: resolves at the call site, reported at the field
  BindingStyle style = BindingStyle::ByRef;
  const Field* field = nullptr;
  uint32_t index = 0;  // position within its variant, from 0
};

struct VariantEntry {
  Ident prefix;  // the enum's name; absent for a struct
  Ident ident;
  const Fields* fields = nullptr;
  List<Binding> bindings;  // one per field, none for a unit shape; in the arena
};

using VariantCallback = FunctionRef<void(const VariantEntry&, TokenStream&)>;
using BindingCallback = FunctionRef<void(const Binding&, TokenStream&)>;
using FieldCallback = FunctionRef<void(const Field&, uint32_t index, TokenStream&)>;

class VariantList {
 public:
  // Fails for a union ("unexpected unsupported untagged union", at the
  // `union` keyword). Binding texts are saved in `arena`.
  static bool build(const DeriveInput& input, Arena& arena, VariantList& out, Error& error);

  const Scratch<VariantEntry>& entries() const { return entries_; }

  void set_binding_styles(FunctionRef<BindingStyle(const Binding&)> style_of);

  // `Pattern => { variant body }` for every entry.
  void variant_arms(VariantCallback body, TokenStream& out) const;
  // `Pattern => { { binding body } ... }` for every entry.
  void binding_arms(BindingCallback body, TokenStream& out) const;

 private:
  Scratch<VariantEntry> entries_;
};

// `__binding_N` for the field at `index` of its variant, saved in `arena`.
tether::StringView binding_name(uint32_t index, Arena& arena);

// `E::A(__binding_0, ..)`, `S { a: __binding_0, .. }`, `S`.
void variant_pattern(const VariantEntry& entry, TokenStream& out);
// The binding's style (`ref`, `ref mut`, `mut` or nothing) and identifier.
void binding_pattern(const Binding& binding, TokenStream& out);
// `E::A(value, ..)`, `S { a: value, .. }`, `S`, each value from `value_of`.
void construction(const VariantEntry& entry, FieldCallback value_of, TokenStream& out);

}  // namespace tether
