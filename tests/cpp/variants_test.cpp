// The variant helper: patterns, arms and constructions over structs and
// enums, binding styles and binding spans, and the refusal of a union.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "variants/variants.h"

namespace tether {
namespace {

using testing::rust_text;
using testing::Source;

// The strings are in the form `rust_text` writes, with single spaces between tokens. A null
// `variant_arms` skips both arm checks, so `binding_arms` may be null only along with it.
struct ShapeCase {
  const char* item;
  const char* patterns;       // one per entry, joined by " | "
  const char* constructions;  // field N written as `vN`
  const char* variant_arms;   // every body is `body`
  const char* binding_arms;   // binding 0 writes nothing, every other its identifier
};

// Field numbers start again at 0 in each variant, as `E :: B { x : __binding_0 , }` shows.
// Generics, where clauses and discriminants leave no trace in the output, an enum without variants
// gives empty text throughout, and the row of eleven fields reaches the two-digit `__binding_10`.
const ShapeCase kShapeCases[] = {
    {"struct S { a: u8, b: u16 }", "S { a : __binding_0 , b : __binding_1 , }", "S { a : v0 , b : v1 , }",
     "S { a : __binding_0 , b : __binding_1 , } => { body }",
     "S { a : __binding_0 , b : __binding_1 , } => { {} { __binding_1 } }"},
    {"struct S {}", "S {}", "S {}", "S {} => { body }", "S {} => {}"},
    {"struct S();", "S ()", "S ()", "S () => { body }", "S () => {}"},
    {"struct S;", "S", "S", "S => { body }", "S => {}"},
    {"struct S<'x, T>(&'x T, T) where T: Clone;", "S ( __binding_0 , __binding_1 , )", "S ( v0 , v1 , )",
     "S ( __binding_0 , __binding_1 , ) => { body }", "S ( __binding_0 , __binding_1 , ) => { {} { __binding_1 } }"},
    {"enum E { A(u8, u16), B { x: u8 }, C }",
     "E :: A ( __binding_0 , __binding_1 , ) | E :: B { x : __binding_0 , } | E :: C",
     "E :: A ( v0 , v1 , ) | E :: B { x : v0 , } | E :: C",
     "E :: A ( __binding_0 , __binding_1 , ) => { body } E :: B { x : __binding_0 , } => { body } E :: C => { body }",
     "E :: A ( __binding_0 , __binding_1 , ) => { {} { __binding_1 } } E :: B { x : __binding_0 , } => { {} } "
     "E :: C => {}"},
    {"enum E {}", "", "", "", ""},
    {"enum E { A = 1, B }", "E :: A | E :: B", "E :: A | E :: B", "E :: A => { body } E :: B => { body }",
     "E :: A => {} E :: B => {}"},
    {"struct r#S { r#type: u8 }", "r#S { r#type : __binding_0 , }", "r#S { r#type : v0 , }",
     "r#S { r#type : __binding_0 , } => { body }", "r#S { r#type : __binding_0 , } => { {} }"},
    {"struct S(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8);",
     "S ( __binding_0 , __binding_1 , __binding_2 , __binding_3 , __binding_4 , __binding_5 , __binding_6 , "
     "__binding_7 , __binding_8 , __binding_9 , __binding_10 , )",
     "S ( v0 , v1 , v2 , v3 , v4 , v5 , v6 , v7 , v8 , v9 , v10 , )", nullptr, nullptr},
};

// `write` is a plain function pointer, so the lambdas passed in cannot capture; the arena reaches
// them as an argument instead. The ` | ` is added to the text only and is not a token of any
// pattern.
std::string join_entries(const VariantList& list, void (*write)(const VariantEntry&, Arena&, TokenStream&),
                         Arena& arena) {
  std::string out;
  for (const VariantEntry& entry : list.entries()) {
    TokenStream tokens;
    write(entry, arena, tokens);
    if (!out.empty()) out += " | ";
    out += rust_text(tokens);
  }
  return out;
}

TEST(VariantsShapes, PatternsArmsAndConstructions) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.item);
    Source source(c.item);
    const DeriveInput* item = source.item();
    ASSERT_NE(item, nullptr);
    VariantList list;
    Error error;
    ASSERT_TRUE(VariantList::build(*item, source.arena, list, error));
    // Without this the patterns would carry `ref` before each identifier, since a new list binds
    // by reference.
    list.set_binding_styles([](const Binding&) { return BindingStyle::ByMove; });

    EXPECT_EQ(join_entries(
                  list, [](const VariantEntry& e, Arena&, TokenStream& out) { variant_pattern(e, out); }, source.arena),
              c.patterns);
    EXPECT_EQ(join_entries(
                  list,
                  [](const VariantEntry& e, Arena& arena, TokenStream& out) {
                    construction(
                        e,
                        [&](const Field&, uint32_t index, TokenStream& value) {
                          // The name is built in a temporary string, so it is saved in the arena
                          // to outlive this call; the tokens are read only after the callback has
                          // returned.
                          value.push(TokenTree::ident(arena.save("v" + std::to_string(index)), Span::call_site()));
                        },
                        out);
                  },
                  source.arena),
              c.constructions);
    if (!c.variant_arms) continue;

    TokenStream variant_arms, binding_arms;
    list.variant_arms(
        [](const VariantEntry&, TokenStream& out) { out.push(TokenTree::ident("body", Span::call_site())); },
        variant_arms);
    list.binding_arms(
        [](const Binding& binding, TokenStream& out) {
          // Writing nothing for binding 0 shows that a binding gets its own braces even when its
          // body is empty: one field gives `{ {} }`, whereas a variant without fields gives just
          // `{}`.
          if (binding.index > 0) out.push(TokenTree::ident(binding.ident.text, binding.ident.span));
        },
        binding_arms);
    EXPECT_EQ(rust_text(variant_arms), c.variant_arms);
    EXPECT_EQ(rust_text(binding_arms), c.binding_arms);
  }
}

TEST(VariantsShapes, WrittenTokensAreCallSiteAndNamesKeepInputSpans) {
  Source source("enum E { A { x: u8 } }");
  VariantList list;
  Error error;
  ASSERT_TRUE(VariantList::build(*source.item(), source.arena, list, error));
  TokenStream out;
  variant_pattern(list.entries()[0], out);
  // E :: A { x : ref __binding_0 , }
  const auto& t = out.trees;
  // The group is a single tree and its contents follow it in the same array: `E`, two colons, `A`,
  // the brace group at 4, then `x` at 5 up to the comma at 9.
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(source.column_of(t[0].span), 5);   // E
  EXPECT_EQ(source.column_of(t[3].span), 9);   // A
  EXPECT_EQ(source.column_of(t[5].span), 13);  // x
  // Index 8, the binding identifier, is left out because its span also reports a place in the
  // input. The group's delimiters have spans of their own and are checked separately below.
  for (size_t i : {1u, 2u, 4u, 6u, 7u, 9u}) EXPECT_TRUE(t[i].span.is_call_site()) << i;
  EXPECT_TRUE(t[4].open.is_call_site() && t[4].close.is_call_site());
}

TEST(VariantsBindings, StyleTokensBeforeTheIdentifier) {
  const struct {
    BindingStyle style;
    const char* pattern;
  } cases[] = {
      {BindingStyle::ByMove, "S ( __binding_0 , )"},
      {BindingStyle::ByMoveMut, "S ( mut __binding_0 , )"},
      {BindingStyle::ByRef, "S ( ref __binding_0 , )"},
      {BindingStyle::ByRefMut, "S ( ref mut __binding_0 , )"},
  };
  Source source("struct S(u8);");
  VariantList list;
  Error error;
  ASSERT_TRUE(VariantList::build(*source.item(), source.arena, list, error));
  // No style has been set yet, so this pins the default.
  EXPECT_EQ(list.entries()[0].bindings[0].style, BindingStyle::ByRef);
  for (const auto& c : cases) {
    // The same list is restyled on each pass, so a later style must fully replace the earlier one:
    // after `ref`, the last case must give `ref mut`.
    list.set_binding_styles([&](const Binding&) { return c.style; });
    TokenStream out;
    variant_pattern(list.entries()[0], out);
    EXPECT_EQ(rust_text(out), c.pattern);
  }
}

// A binding resolves at the call site but is reported at its field's first
// token: an attribute's `#`, else the visibility, else the name or the type.
TEST(VariantsBindings, SpanReportsTheFieldsFirstToken) {
  // `first_token` is looked up by its first occurrence in the item, so it must be long enough to
  // be found at the right place. In `struct S((u8, u16));` a lone `(` would match the field list
  // at column 8, while `(u8` matches the tuple type at column 9.
  const struct {
    const char* item;
    uint32_t field;
    const char* first_token;
  } cases[] = {
      {"struct S(u8, #[a] pub u16);", 1, "#[a]"},
      {"struct S(pub(crate) u8);", 0, "pub"},
      {"struct S { x: u8 }", 0, "x"},
      {"struct S { #[doc = \"d\"] pub x: u8 }", 0, "#"},
      {"struct S { pub x: u8 }", 0, "pub"},
      {"struct S((u8, u16));", 0, "(u8"},
      {"struct S<'x>(&'x u8);", 0, "&"},
      {"struct S(<u8 as Tr>::A);", 0, "<u8"},
      {"struct S(::core::primitive::u8);", 0, "::"},
      {"enum E { A(u8, Vec<u8>) }", 1, "Vec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Source source(c.item);
    VariantList list;
    Error error;
    ASSERT_TRUE(VariantList::build(*source.item(), source.arena, list, error));
    const Span span = list.entries()[0].bindings[c.field].ident.span;
    EXPECT_TRUE(span.is_located_at());
    // A text offset can stand for a column because each item is a single line of ASCII.
    EXPECT_EQ(source.column_of(span), static_cast<int>(source.text.find(c.first_token)));
  }
}

TEST(VariantsList, UnionIsRefusedAtItsKeyword) {
  Source source("#[a] pub union U<'x> { a: &'x u8, b: u32 }");
  VariantList list;
  Error error;
  // A union is turned down when the list is built, before any entry can be asked for, and leaves
  // exactly one message.
  ASSERT_FALSE(VariantList::build(*source.item(), source.arena, list, error));
  ASSERT_EQ(error.messages.size(), 1u);
  EXPECT_EQ(error.messages[0].text, "unexpected unsupported untagged union");
  // The attribute and the visibility come first in the item, so column 9 shows that the error
  // starts at the keyword and not at the item's first token.
  EXPECT_EQ(source.column_of(error.messages[0].start), static_cast<int>(source.text.find("union")));
}

}  // namespace
}  // namespace tether
