/*
 * Turns a struct or enum into a list of entries and writes match arms and constructors from them
 * as tokens. Building the list creates one binding per field; styles may then be changed, and the
 * arm writers read them when they print patterns. Patterns and constructions share the same path
 * and field-list code, differing only in what is written for each field. Entries point into the
 * derive input and the arena, so both must outlive the list.
 */
#include "variants/variants.h"

#include "syntax/grammar.h"
#include "syntax/print.h"

namespace tether {

namespace {

void push_punct(char ch, Spacing spacing, TokenStream& out) {
  out.push(TokenTree::punctuation(ch, spacing, Span::call_site()));
}

void push_path_sep(TokenStream& out) {
  // Joint ties the first colon to the second, so that the pair reads as one `::`.
  push_punct(':', Spacing::Joint, out);
  push_punct(':', Spacing::Alone, out);
}

VariantEntry make_entry(Ident prefix, Ident ident, const Fields& fields, Arena& arena) {
  VariantEntry entry{prefix, ident, &fields, {}};
  // A unit shape keeps an empty binding list.
  if (fields.kind == FieldsKind::Unit) return entry;
  entry.bindings.size = static_cast<uint32_t>(fields.fields.size());
  entry.bindings.data = arena.make_array<Binding>(entry.bindings.size);
  for (uint32_t i = 0; i < fields.fields.size(); ++i) {
    const Field& field = fields.fields[i];
    // The name resolves at the call site while errors point at the field: handle 7 becomes
    // 0x80000007. A field whose first span is already the call site stays at 0.
    const Span span = first_span(field).call_site_located_at();
    entry.bindings[i] = Binding{Ident{binding_name(i, arena), span, false}, BindingStyle::ByRef, &field, i};
  }
  return entry;
}

void entry_path(const VariantEntry& entry, TokenStream& out) {
  if (entry.prefix.present()) {
    print(entry.prefix, out);
    push_path_sep(out);
  }
  print(entry.ident, out);
}

void fat_arrow(TokenStream& out) {
  push_punct('=', Spacing::Joint, out);
  push_punct('>', Spacing::Alone, out);
}

// The field list of a named or positional entry, each element from `element`
// and followed by `,`; nothing for a unit entry.
template <class Element>
void field_list(const VariantEntry& entry, Element element, TokenStream& out) {
  const FieldsKind kind = entry.fields->kind;
  if (kind == FieldsKind::Unit) return;
  // An index rather than a pointer, since pushing the elements may move the stream's buffer. A
  // named or positional shape without fields still gets its empty delimiters.
  const uint32_t group =
      out.open_group_call_site(kind == FieldsKind::Named ? Delimiter::Brace : Delimiter::Parenthesis);
  for (uint32_t i = 0; i < entry.fields->fields.size(); ++i) {
    const Field& field = entry.fields->fields[i];
    if (kind == FieldsKind::Named) {
      print(field.ident, out);
      push_punct(':', Spacing::Alone, out);
    }
    element(field, i);
    // The last element gets its comma too, which also makes a one-field positional list such as
    // `A(x,)` valid.
    push_punct(',', Spacing::Alone, out);
  }
  out.close_group(group);
}

}  // namespace

tether::StringView binding_name(uint32_t index, Arena& arena) {
  // The Text is a temporary, so its characters are copied into the arena before it is destroyed.
  return arena.save(Text("__binding_").append_decimal(index));
}

bool VariantList::build(const DeriveInput& input, Arena& arena, VariantList& out, Error& error) {
  // Lets a list be built again; after a failure it is left empty.
  out.entries_.clear();
  switch (input.data_kind) {
    // An absent prefix makes the path just the struct's name, without `::`.
    case DataKind::Struct: out.entries_.push_back(make_entry(Ident{}, input.ident, input.fields, arena)); return true;
    case DataKind::Enum:
      out.entries_.reserve(input.variants.size());
      for (const auto& pair : input.variants.pairs) {
        out.entries_.push_back(make_entry(input.ident, pair.value.ident, pair.value.fields, arena));
      }
      return true;
    case DataKind::Union: break;
  }
  error = Error::at(input.keyword.span, "unexpected unsupported untagged union");
  return false;
}

// Must run before the arms or patterns are written, as they print the style current at that
// moment.
void VariantList::set_binding_styles(FunctionRef<BindingStyle(const Binding&)> style_of) {
  for (VariantEntry& entry : entries_) {
    for (Binding& binding : entry.bindings) binding.style = style_of(binding);
  }
}

void VariantList::variant_arms(VariantCallback body, TokenStream& out) const {
  for (const VariantEntry& entry : entries_) {
    // No comma is written between arms, because a braced body ends its arm.
    variant_pattern(entry, out);
    fat_arrow(out);
    const uint32_t group = out.open_group_call_site(Delimiter::Brace);
    body(entry, out);
    out.close_group(group);
  }
}

void VariantList::binding_arms(BindingCallback body, TokenStream& out) const {
  for (const VariantEntry& entry : entries_) {
    variant_pattern(entry, out);
    fat_arrow(out);
    const uint32_t arm = out.open_group_call_site(Delimiter::Brace);
    // Two fields give `{ { body } { body } }`, each body in its own scope; a unit entry gives `{
    // }`.
    for (const Binding& binding : entry.bindings) {
      const uint32_t group = out.open_group_call_site(Delimiter::Brace);
      body(binding, out);
      out.close_group(group);
    }
    // Closed after the inner groups, so that its count takes in their headers and contents.
    out.close_group(arm);
  }
}

void variant_pattern(const VariantEntry& entry, TokenStream& out) {
  entry_path(entry, out);
  field_list(
      entry, [&](const Field&, uint32_t i) { binding_pattern(entry.bindings[i], out); }, out);
}

void binding_pattern(const Binding& binding, TokenStream& out) {
  const bool by_ref = binding.style == BindingStyle::ByRef || binding.style == BindingStyle::ByRefMut;
  const bool mut = binding.style == BindingStyle::ByMoveMut || binding.style == BindingStyle::ByRefMut;
  // `ref` has to come before `mut`, the order the pattern syntax accepts.
  if (by_ref) out.push(TokenTree::ident("ref", Span::call_site()));
  if (mut) out.push(TokenTree::ident("mut", Span::call_site()));
  print(binding.ident, out);
}

// A unit entry writes only its path and never calls `value_of`.
void construction(const VariantEntry& entry, FieldCallback value_of, TokenStream& out) {
  entry_path(entry, out);
  field_list(
      entry, [&](const Field& field, uint32_t i) { value_of(field, i, out); }, out);
}

}  // namespace tether
