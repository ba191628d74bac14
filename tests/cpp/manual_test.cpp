// The manual-covariance form: what each field contributes (bound, owned
// conversion, borrowed assertion) and whole impls as golden files.
#include <gtest/gtest.h>

#include <string>

#include "derive/derive.h"
#include "derive/field_proofs.h"
#include "syntax/print.h"
#include "test_support.h"
#include "variants/variants.h"

namespace tether {
namespace {

using testing::rust_text;
using testing::Source;

// One row per field type, with the exact single-spaced text that rust_text gives for each product.
// For `&'x str` the field's lifetime becomes `'static` in the type that is converted and `'a` in
// the type the assertion expects; there is no bound, since no type parameter occurs in it.
struct FieldCase {
  const char* type;
  const char* bound;  // "" for none
  // Filled in every row: a field with nothing to convert is handed on as the bare `__binding_0`,
  // and such a row expects neither a bound nor an assertion.
  const char* conversion;
  const char* assertion;  // "" for none
};

// The field is the first of `struct S<'x, T>`.
const FieldCase kFieldCases[] = {
    {"u32", "", "__binding_0", ""},
    {"T::Assoc", "", "__binding_0", ""},
    {"&'x str", "", "< & 'static str as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & & 'a str = & < & 'static str as tether :: Tetherable < 'a >> :: transform ( __binding_0 ) ;"},
    {"T", "T : tether :: Tetherable < 'a , Output = T >",
     "< T as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & T = & < T as tether :: Tetherable < 'a >> :: transform ( __binding_0 ) ;"},
    {"Vec<T>", "Vec < T > : tether :: Tetherable < 'a , Output = Vec < T > >",
     "< Vec < T > as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & Vec < T > = & < Vec < T > as tether :: Tetherable < 'a >> :: transform ( __binding_0 ) ;"},
    {"Option<&'x T>", "Option < & 'static T > : tether :: Tetherable < 'a , Output = Option < & 'a T > >",
     "< Option < & 'static T > as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & Option < & 'a T > = & < Option < & 'static T > as tether :: Tetherable < 'a >> :: transform ( "
     "__binding_0 ) ;"},
    {"&'static T", "& 'static T : tether :: Tetherable < 'a , Output = & 'static T >",
     "< & 'static T as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & & 'a T = & < & 'static T as tether :: Tetherable < 'a >> :: transform ( __binding_0 ) ;"},
    {"Cow<'static, str>", "", "__binding_0", ""},
    {"HashMap<&'x str, [T; 2]>",
     "HashMap < & 'static str , [ T ; 2 ] > : tether :: Tetherable < 'a , Output = HashMap < & 'a str , [ T ; 2 ] > >",
     "< HashMap < & 'static str , [ T ; 2 ] > as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & HashMap < & 'a str , [ T ; 2 ] > = & < HashMap < & 'static str , [ T ; 2 ] > as tether :: "
     "Tetherable < 'a >> :: transform ( __binding_0 ) ;"},
    {"(T, dyn Tr<'x> + Send)",
     "( T , dyn Tr < 'static > + Send ) : tether :: Tetherable < 'a , Output = ( T , dyn Tr < 'a > + Send ) >",
     "< ( T , dyn Tr < 'static > + Send ) as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 )",
     "let _ : & ( T , dyn Tr < 'a > + Send ) = & < ( T , dyn Tr < 'static > + Send ) as tether :: Tetherable < 'a >> "
     ":: transform ( __binding_0 ) ;"},
};

// The three strings are the rendered forms of the members below them. The bounds and tokens refer
// to nodes and text of the Source they were made from, so declare the Source before the FieldProof
// and it is destroyed after it.
struct FieldProof {
  std::string bound, conversion, assertion;
  Scratch<WherePredicate*> bounds;
  TokenStream conversion_tokens, assertion_tokens;
};

// Returns its result through `proof` because the ASSERT macros need a void function. A failed
// ASSERT leaves only this function, and the strings not yet written stay empty.
void prove_first_field(Source& source, FieldProof& proof) {
  const DeriveInput* item = source.item();
  ASSERT_NE(item, nullptr);
  // Only type parameters are collected, so for `struct S<'x, T>` the set holds `T` and not the
  // lifetime. The vector is a named local that stays alive through both calls below.
  const std::vector<Ident> params = testing::type_param_names(*item);
  const ParamNameSet names(params.data(), params.size());
  VariantList list;
  Error error;
  ASSERT_TRUE(VariantList::build(*item, source.arena, list, error));
  // One style for all bindings, set before the first one is read, so that rows differ by field
  // type alone.
  list.set_binding_styles([](const Binding&) { return BindingStyle::ByMove; });
  const Binding& binding = list.entries()[0].bindings[0];
  Fault fault;
  // The 0 is the field's index and must agree with `bindings[0]` above: the conversion gets the
  // field and a number, the assertion the binding itself, and both are expected to write
  // `__binding_0`. Only this call is given `proof.bounds`, so the bound comes from the conversion.
  owned_conversion(*binding.field, 0, names, {}, source.arena, proof.bounds, proof.conversion_tokens, fault);
  borrowed_assertion(binding, names, {}, source.arena, proof.assertion_tokens, fault);
  // Both calls share one fault, so this single check covers the two of them.
  EXPECT_FALSE(fault.raised()) << fault.what();
  // A field adds at most one bound, even when its type mentions `T` deep inside, as `HashMap<&'x
  // str, [T; 2]>` does. With none, `proof.bound` stays empty and matches the "" of the table.
  ASSERT_LE(proof.bounds.size(), 1u);
  if (!proof.bounds.empty()) {
    TokenStream printed;
    print(*proof.bounds[0], printed);
    proof.bound = rust_text(printed);
  }
  proof.conversion = rust_text(proof.conversion_tokens);
  proof.assertion = rust_text(proof.assertion_tokens);
}

TEST(ManualFieldProofs, BoundConversionAndAssertion) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.type);
    // Each type stands in the same header, so `'x` and `T` are in scope in every row whether the
    // type uses them or not.
    Source source(std::string("struct S<'x, T> { f: ") + c.type + " }");
    FieldProof proof;
    prove_first_field(source, proof);
    EXPECT_EQ(proof.bound, c.bound);
    EXPECT_EQ(proof.conversion, c.conversion);
    EXPECT_EQ(proof.assertion, c.assertion);
  }
}

// The conversion names the binding afresh at the call site; the assertion
// uses the binding itself, which is reported at the field.
TEST(ManualFieldProofs, BindingSpans) {
  // The `pub` sets the start of the field apart from its name: the field begins at column 18, `f`
  // stands at column 22.
  Source source("struct S<'x, T> { pub f: &'x T }");
  FieldProof proof;
  prove_first_field(source, proof);
  // A plain loop is enough to reach the binding inside the call's parentheses, because a stream
  // keeps the contents of a group in the same flat array, right after the group's own entry.
  const auto binding_in = [](const TokenStream& tokens) {
    for (const TokenTree& tree : tokens.trees) {
      if (tree.is_ident("__binding_0")) return tree.span;
    }
    // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded and an
    // empty span returned.
    ADD_FAILURE() << "no binding";
    return Span{};
  };
  EXPECT_TRUE(binding_in(proof.conversion_tokens).is_call_site());
  const Span asserted = binding_in(proof.assertion_tokens);
  EXPECT_TRUE(asserted.is_located_at());
  // The source is a single line, so an offset in its text is also a column counted from 0.
  EXPECT_EQ(source.column_of(asserted), static_cast<int>(source.text.find("pub")));
}

// ------------------------------------------------------------- refusals --

// A field type whose lifetimes the derive cannot see is refused at its first
// token (marked `^`, taken out before the derive runs): the first in field
// order, the outermost first within a type. Expressions are not looked into,
// and a path from a crate root or a qualified self type that is no parameter
// is seen through. `Self` is refused wherever it stands outside expressions: a
// type alias may hide an associated type of it. An item without a mark gets its impl.
TEST(ManualRefusals, OpaqueFieldTypesAtTheirFirstToken) {
  constexpr const char* kMacro =
      "derive(Tetherable) cannot see inside a macro in a field type in manual-covariance mode: write the type out, "
      "or leave out prove_covariance_manually";
  constexpr const char* kAssoc =
      "derive(Tetherable) cannot see through an associated type in a field type in manual-covariance mode: write "
      "the type out, or leave out prove_covariance_manually";
  constexpr const char* kSelf =
      "derive(Tetherable) cannot see through `Self` in a field type in manual-covariance mode: write the type out, "
      "or leave out prove_covariance_manually";
  // Reported at the `union` keyword, ahead of the macro in that row's field.
  constexpr const char* kUnion = "derive(Tetherable) cannot prove covariance manually for a union";
  struct Case {
    const char* item;     // after `#[tether(prove_covariance_manually)]`
    const char* message;  // nullptr: an impl
  };
  // Several rows hold more than one opaque spot to pin which is reported. `T::A<ty!(u8)>` is
  // refused at the outer path, but in `<ty!(T) as Tr>::A` the self type is no parameter, so the
  // path is seen through and the macro inside is reported. `Self` anywhere in the qualified part,
  // as in `<Vec<Self> as Tr>::Assoc`, refuses the whole path, while `<Vec<T> as Tr>::X` passes.
  const Case cases[] = {
      {"struct S<'x>(&'x u8, ^ty!(Cell<&'x dyn Display>));", kMacro},
      {"struct S<'x>(Vec<^::m::ty![u8]>);", kMacro},
      {"struct S<'x, T>(&'x T, ^T::Assoc);", kAssoc},
      {"struct S<'x, T>(Option<^r#T::Assoc<'x>>);", kAssoc},
      {"struct S<'x>(&'x u8, ^Self::Assoc);", kAssoc},
      {"struct S<'x, T>(^<T>::Assoc);", kAssoc},
      {"struct S<'x>(^<Self as Plain>::Assoc);", kAssoc},
      {"struct S<'x, T>(^<(T) as Tr<'x>>::Assoc);", kAssoc},
      {"struct S<'x>(^<Vec<Self> as Tr>::Assoc);", kAssoc},
      {"struct S<'x>(^<u8 as Tr<Option<Self>>>::Assoc);", kAssoc},
      {"struct S<'x, T>(fn(&'x u8) -> ^T::Out);", kAssoc},
      {"struct S<'x, T>(Box<dyn Iterator<Item = ^T::Item> + 'x>);", kAssoc},
      {"struct S<'x, T>(^T::A<ty!(u8)>);", kAssoc},
      {"struct S<'x, T>(<^ty!(T) as Tr>::A, T::B);", kMacro},
      {"struct S<'x, T>((^ty!(u8), T::A));", kMacro},
      {"enum E<'x, T> { A(&'x u8), B { b: u8, c: [^T::A; 2] }, C(ty!(u8)) }", kAssoc},
      {"^union U<'x> { a: ty!(&'x u8) }", kUnion},
      {"struct S<'x>(&'x u8, Alias<^Self>);", kSelf},
      {"struct S<'x, T>(Vec<T>, Option<Box<^Self>>);", kSelf},
      {"enum E<'x> { A(&'x u8), B(*const ^Self, Self::X) }", kSelf},
      {"struct S<'x, T>(&'x T, [u8; T::N], Foo<{ m!() }>, ::T::X, <Vec<T> as Tr>::X, io::Result<T>, [u8; "
       "size_of::<Self>()]);",
       nullptr},
      {"struct S<'x, T>(<u8 as Tr<T>>::X, Option<Box<S<'x, T>>>, U::X);", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string prefix = "#[tether(prove_covariance_manually)] ";
    std::string item = prefix + c.item;
    // Searched after the prefix is added, so the position counts from the start of the whole item.
    // Erasing the mark moves the marked token into its place, which makes `mark` the expected
    // column: for `^union` it is 37, the length of the prefix.
    const size_t mark = item.find('^');
    if (mark != std::string::npos) item.erase(mark, 1);
    Source source(item);
    const testing::Derived out = testing::derive(source.tokens.slice(), source.arena);
    if (!c.message) {
      EXPECT_EQ(out.outcome, Outcome::Impl) << testing::first_message(out.error);
      continue;
    }
    // Exactly one message, also for rows with further opaque types after the marked one.
    ASSERT_EQ(out.error.messages.size(), 1u) << rust_text(out.tokens);
    EXPECT_EQ(out.error.messages[0].text, c.message);
    // A span that is not in the source map gives -1 and fails here too, since a mark never lies
    // before column 37.
    EXPECT_EQ(source.column_of(out.error.messages[0].start), static_cast<int>(mark));
  }
}

// The covariant form is left to rustc, which checks the whole item.
TEST(ManualRefusals, CovariantFormSeesMacrosAndAssociatedTypesThroughRustc) {
  // Both items hold types that the manual form refuses above; without the attribute they must
  // still get an impl. Only the outcome is compared, not the text.
  for (const char* item : {"struct S<'x, T>(ty!(&'x u8), T::Assoc);", "enum E<'x> { A(<Self as Tr>::X, &'x u8) }"}) {
    SCOPED_TRACE(item);
    Source source(item);
    EXPECT_EQ(testing::derive(source.tokens.slice(), source.arena).outcome, Outcome::Impl);
  }
}

// ---------------------------------------------------------------- golden --

// NAME.rs holds one item; NAME.out the golden text of the derive's output.
TEST(ManualGolden, WholeImpls) {
  // The file name in the trace tells which input failed, as all of them run in this one test.
  for (const auto& input : testing::golden_inputs("manual")) {
    SCOPED_TRACE(input.filename().string());
    Source source(testing::read_file(input));
    const testing::Derived out = testing::derive(source.tokens.slice(), source.arena);
    // The spans are passed along with the tokens, and the source they belong to lives until the
    // end of the loop body. The outcome is not compared separately; the golden text is the whole
    // expectation.
    testing::expect_golden(input, testing::golden_text(out.tokens.slice(), source.spans));
  }
}

}  // namespace
}  // namespace tether
