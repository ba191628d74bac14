// The derive end to end: items in, the golden text, the canonical dump or the
// Rust text of what it writes out. Golden files cover each form and the
// prepared lists;
// tables cover the attribute test, the callback's name and the errors.
#include <gtest/gtest.h>

#include <string>

#include "derive/derive.h"
#include "syntax/parse.h"
#include "test_support.h"
#include "source/dump.h"

namespace tether {
namespace {

using testing::rust_text;
using testing::Source;

// What the compiler receives, as a dump, as Rust text and as golden text;
// and the error, if the derive refused the item.
struct Expansion {
  std::string dump;
  std::string text;
  std::string golden;
  Error error;
};

Expansion expand(std::string_view item) {
  Source source(item);
  testing::Derived out = testing::derive(source.tokens.slice(), source.arena);
  const TokenSlice tokens = out.tokens.slice();
  return {dump_tokens(tokens, source.spans), rust_text(tokens), testing::golden_text(tokens, source.spans),
          std::move(out.error)};
}

// NAME.rs holds one item; NAME.out the golden text of the derive's output.
TEST(DeriveGolden, EachFormAndThePreparedLists) {
  for (const auto& input : testing::golden_inputs("derive")) {
    SCOPED_TRACE(input.filename().string());
    testing::expect_golden(input, expand(testing::read_file(input)).golden);
  }
}

enum class Form { LifetimeFree, Covariant, Manual, NoImpl };

// Each form is recognised by what only it writes; a refused item, or
// anything else, is no impl.
Form form_of(const Expansion& expansion) {
  const std::string& text = expansion.text;
  auto holds = [&](std::string_view part) { return text.find(part) != std::string::npos; };
  if (!expansion.error.empty() || text.rfind("unsafe impl <", 0) != 0) return Form::NoImpl;
  if (holds("type Output = Self ;")) return Form::LifetimeFree;
  // Only the manual form re-types `self` through the absolute path.
  if (holds("unsafe { :: core :: mem :: transmute ( self ) }")) return Form::Manual;
  if (holds("fn transform ( & 'a self ) -> & 'a Self :: Output { self }")) return Form::Covariant;
  return Form::NoImpl;
}

TEST(DeriveDispatch, AttributeSelectsManualCovarianceOnlyInItsOwnShape) {
  struct Case {
    const char* item;
    Form form;
  };
  const Case cases[] = {
      {"#[tether(prove_covariance_manually)] struct S<'x>(&'x u8);", Form::Manual},
      {"#[other(prove_covariance_manually)] struct S<'x>(&'x u8);", Form::Manual},
      {"#[tether[prove_covariance_manually]] struct S<'x>(&'x u8);", Form::Manual},
      {"#[tether{prove_covariance_manually}] struct S<'x>(&'x u8);", Form::Manual},
      {"/// doc\n#[tether] #[tether(prove_covariance_manually)] struct S<'x>(&'x u8);", Form::Manual},
      {"#[tether(prove_covariance_manually, extra)] struct S<'x>(&'x u8);", Form::Covariant},
      {"#[tether(prove_covariance_manually,)] struct S<'x>(&'x u8);", Form::Covariant},
      {"#[tether(prove_covariance)] struct S<'x>(&'x u8);", Form::Covariant},
      {"#[tether] struct S<'x>(&'x u8);", Form::Covariant},
      {"#[tether = \"prove_covariance_manually\"] struct S<'x>(&'x u8);", Form::Covariant},
      {"#[tether::prove_covariance_manually] struct S<'x>(&'x u8);", Form::Covariant},
      {"struct S<'x> { #[tether(prove_covariance_manually)] a: &'x u8 }", Form::Covariant},
      {"enum E<'x> { #[tether(prove_covariance_manually)] A(&'x u8) }", Form::Covariant},
      {"#[tether(prove_covariance_manually)] struct S<T>(T);", Form::LifetimeFree},
      {"struct S<T> where for<'x> T: Fn(&'x u8) { t: T }", Form::LifetimeFree},
      {"#[tether(prove_covariance_manually)] struct S<'x, 'y>(&'x &'y u8);", Form::NoImpl},
      {"struct S<'x, 'y>(&'x &'y u8);", Form::NoImpl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(form_of(expand(c.item)), c.form);
  }
}

// `transform_mut`'s type parameter never shadows a parameter of the item.
TEST(DeriveDispatch, CallbackParameterAvoidsTheItemsNames) {
  struct Case {
    const char* item;
    const char* transform_mut;  // from `fn transform_mut` to the end of the impl
  };
  const Case cases[] = {
      {"struct S<F>(F);",
       "fn transform_mut < F0 > ( & 'a mut self , f : F0 ) where F0 : 'static + for < 'b > FnOnce ( & 'b mut Self "
       ":: Output ) { f ( self ) } }"},
      {"struct S<const F: usize>;",
       "fn transform_mut < F0 > ( & 'a mut self , f : F0 ) where F0 : 'static + for < 'b > FnOnce ( & 'b mut Self "
       ":: Output ) { f ( self ) } }"},
      {"struct S<'x, F, F0>(&'x F, F0);",
       "fn transform_mut < F1 > ( & 'a mut self , f : F1 ) where F1 : 'static + for < 'b > FnOnce ( & 'b mut Self "
       ":: Output ) { unsafe { f ( core :: mem :: transmute :: < & 'a mut Self , & 'a mut Self :: Output > ( self ) "
       ") } } }"},
      {"struct S<r#F, F1>(r#F, F1);",
       "fn transform_mut < F0 > ( & 'a mut self , f : F0 ) where F0 : 'static + for < 'b > FnOnce ( & 'b mut Self "
       ":: Output ) { f ( self ) } }"},
      {"struct S<'F, T: Fn(F)>(&'F T);",
       "fn transform_mut < F > ( & 'a mut self , f : F ) where F : 'static + for < 'b > FnOnce ( & 'b mut Self :: "
       "Output ) { unsafe { f ( core :: mem :: transmute :: < & 'a mut Self , & 'a mut Self :: Output > ( self ) ) "
       "} } }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string text = expand(c.item).text;
    const size_t at = text.find("fn transform_mut");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), c.transform_mut);
  }
}

// The where clause, from `where` to the impl body, as Rust text.
std::string where_clause(const std::string& text) {
  const size_t start = text.find("where");
  const size_t end = text.find(" { type Output");
  if (start == std::string::npos || end == std::string::npos || end < start) return text;
  return text.substr(start, end - start);
}

// The by-value methods need a struct's unsized tail parameter `Sized`; only
// a last field that is exactly a parameter declared `?Sized` asks for it.
TEST(DeriveBounds, UnsizedTailIsRequiredSized) {
  struct Case {
    const char* item;
    const char* where;
  };
  const Case cases[] = {
      {"struct S<'x, T: ?Sized> { r: &'x str, data: T }", "where T : 'static , T : Sized ,"},
      {"struct S<'x, T>(&'x str, T) where T: Clone + ?Sized;", "where T : 'static , T : Sized , T : Clone + ? Sized ,"},
      {"struct S<'x, T: ?core::marker::Sized>(&'x str, T);", "where T : 'static , T : Sized ,"},
      {"#[tether(prove_covariance_manually)] struct S<'x, T: ?Sized>(&'x str, T);",
       "where T : 'static , T : tether :: Tetherable < 'a , Output = T > , T : Sized ,"},
      {"struct S<'x, T: ?Sized>(&'x str, (T));", "where T : 'static ,"},
      {"struct S<'x, r#T: ?Sized>(&'x str, T);", "where r#T : 'static ,"},
      {"struct S<'x, T: ?Sized, U>(&'x str, U);", "where T : 'static , U : 'static ,"},
      {"struct S<'x, T>(&'x str, T) where for<'b> &'b T: ?Sized;", "where T : 'static , for < 'b > & 'b T : ? Sized ,"},
      {"enum E<'x, T: ?Sized> { A(&'x str, T) }", "where T : 'static ,"},
      {"struct S<T: ?Sized>(T);", "where T : 'static , Self : Sized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(where_clause(expand(c.item).text), c.where);
  }
}

// For an enum with a variant named `Output`, `Self::Output` would be
// ambiguous, so every form names the associated type through the trait;
// any other item keeps `Self::Output`.
TEST(DeriveDispatch, OutputVariantNamesTheTypeThroughTheTrait) {
  constexpr const char* kQualified = "< Self as tether :: Tetherable < 'a >> :: Output";
  constexpr const char* kMake =
      "# [ inline ] unsafe fn make ( this : < Self as tether :: Tetherable < 'a >> :: Output ) -> Self { use core :: "
      "{ mem , ptr } ; debug_assert ! ( mem :: size_of :: < < Self as tether :: Tetherable < 'a >> :: Output > () "
      "== mem :: size_of :: < Self > () ) ; let ptr : * const Self = ( & this as * const < Self as tether :: "
      "Tetherable < 'a >> :: Output ) . cast () ; # [ allow ( forgetting_copy_types , clippy :: forget_copy , "
      "clippy :: forget_non_drop ) ] mem :: forget ( this ) ; ptr :: read ( ptr ) } # [ inline ] fn transform_mut < F "
      "> ( & 'a mut self , f : F ) where F : 'static + for < 'b > FnOnce ( & 'b mut < Self as tether :: Tetherable "
      "< 'a >> :: Output ) { unsafe { f ( core :: mem :: transmute :: < & 'a mut Self , & 'a mut < Self as tether "
      ":: Tetherable < 'a >> :: Output > ( self ) ) } } }";
  struct Case {
    const char* item;
    std::string impl;  // the whole impl, or "" for `Self::Output` kept throughout
  };
  const Case cases[] = {
      {"enum E { Input, Output }",
       "unsafe impl < 'a , > tether :: Tetherable < 'a > for E < > where Self : Sized { type Output = Self ; # "
       "[ inline ] fn transform ( & self ) -> & < Self as tether :: Tetherable < 'a >> :: Output { self } # [ inline ] "
       "fn transform_owned ( self ) -> < Self as tether :: Tetherable < 'a >> :: Output { self } # [ inline ] unsafe "
       "fn make ( this : < Self as tether :: Tetherable < 'a >> :: Output ) -> Self { this } # [ inline ] fn "
       "transform_mut < F > ( & 'a mut self , f : F ) where F : 'static + for < 'b > FnOnce ( & 'b mut < Self as "
       "tether :: Tetherable < 'a >> :: Output ) { f ( self ) } }"},
      {"enum E<'x> { Input(&'x u8), Output }",
       std::string("unsafe impl < 'a , > tether :: Tetherable < 'a > for E < 'static , > where { type Output = E < "
                   "'a , > ; # [ inline ] fn transform ( & 'a self ) -> & 'a < Self as tether :: Tetherable < 'a >> "
                   ":: Output { self } # [ inline ] fn transform_owned ( self ) -> < Self as tether :: Tetherable < "
                   "'a >> :: Output { self } ") +
           kMake},
      {"#[tether(prove_covariance_manually)] enum E<'x> { r#Output(&'x u8) }",
       std::string("unsafe impl < 'a , > tether :: Tetherable < 'a > for E < 'static , > where { type Output = E < "
                   "'a , > ; # [ inline ] fn transform ( & 'a self ) -> & 'a < Self as tether :: Tetherable < 'a >> "
                   ":: Output { if false { match self { E :: r#Output ( __binding_0 , ) => { { let _ : & & 'a u8 = "
                   "& < & 'static u8 as tether :: Tetherable < 'a >> :: transform ( __binding_0 ) ; } } } } unsafe "
                   "{ :: core :: mem :: transmute ( self ) } } # [ inline ] fn transform_owned ( self ) -> < Self as "
                   "tether :: Tetherable < 'a >> :: Output { match self { E :: r#Output ( __binding_0 , ) => { E :: "
                   "r#Output ( < & 'static u8 as tether :: Tetherable < 'a >> :: transform_owned ( __binding_0 ) , "
                   ") } } } ") +
           kMake},
      {"struct Output<'x>(&'x u8);", ""},
      {"enum E<'x> { Outputs(&'x u8), Input { Output: u8 } }", ""},
      {"union U { Output: u8 }", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const Expansion expansion = expand(c.item);
    const std::string& text = expansion.text;
    if (c.impl.empty()) {
      EXPECT_NE(form_of(expansion), Form::NoImpl) << text;
      EXPECT_EQ(text.find(kQualified), std::string::npos) << text;
      EXPECT_NE(text.find("Self :: Output"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, c.impl);
      EXPECT_EQ(text.find("Self :: Output"), std::string::npos) << text;
    }
  }
}

// The whole output is the compile error, every token at the error's span.
TEST(DeriveErrors, CompileErrorsAtTheirSpans) {
  struct Case {
    const char* item;
    const char* dump;
  };
  const Case cases[] = {
      {"#[tether(prove_covariance_manually)]\nstruct S<'x, 'y>(&'x &'y u8);",
       "punct : joint @2:8\npunct : alone @2:8\nident core @2:8\npunct : joint @2:8\npunct : alone @2:8\n"
       "ident compile_error @2:8\npunct ! alone @2:8\ngroup { @2:8\n"
       "  literal \"derive(Tetherable) cannot have multiple lifetime parameters\" @2:8\nend }\n"},
      {"enum E<T, 'x, U, 'y> { A }",
       "punct : joint @1:6\npunct : alone @1:6\nident core @1:6\npunct : joint @1:6\npunct : alone @1:6\n"
       "ident compile_error @1:6\npunct ! alone @1:6\ngroup { @1:6\n"
       "  literal \"derive(Tetherable) cannot have multiple lifetime parameters\" @1:6\nend }\n"},
      {"#[attr] pub fn f() {}",
       "punct : joint @1:12\npunct : alone @1:12\nident core @1:12\npunct : joint @1:12\npunct : alone @1:12\n"
       "ident compile_error @1:12\npunct ! alone @1:12\ngroup { @1:12\n"
       "  literal \"expected one of: `struct`, `enum`, `union`\" @1:12\nend }\n"},
      {"// nothing but a comment\n",
       "punct : joint @call\npunct : alone @call\nident core @call\npunct : joint @call\npunct : alone @call\n"
       "ident compile_error @call\npunct ! alone @call\ngroup { @call\n"
       "  literal \"unexpected end of input, expected one of: `struct`, `enum`, `union`\" @call\nend }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(expand(c.item).dump, c.dump);
  }
}

// An option list that holds a `crate` option is read whole: each fault is
// reported at its token, before the multiple-lifetime error. `^` in the item
// marks the token; it is taken out before the derive runs.
TEST(DeriveErrors, OptionListErrorsAtTheirTokens) {
  constexpr const char* kUnknown =
      "derive(Tetherable) unknown option: expected `crate = path` or `prove_covariance_manually`";
  constexpr const char* kNotAPath = "derive(Tetherable) expected a path as the value of `crate`";
  constexpr const char* kDuplicate = "derive(Tetherable) duplicate `crate` option";
  struct Case {
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"#[tether(crate = tth, ^extra)] struct S;", kUnknown},
      {"#[tether(crate = tth,^, prove_covariance_manually)] struct S<'x>(&'x u8);", kUnknown},
      {"#[tether(^, crate = tth)] struct S;", kUnknown},
      {"#[tether(^prove_covariance_manually(x), crate = tth)] struct S;", kUnknown},
      {"#[tether(^(crate = tth), crate = tth)] struct S;", kUnknown},
      {"#[tether(^crate)] struct S;", kUnknown},
      {"#[tether(^crate == tth)] struct S;", kUnknown},
      {"#[tether(crate ^= )] struct S;", kNotAPath},
      {"#[tether(crate = ^, prove_covariance_manually)] struct S;", kNotAPath},
      {"#[tether(crate = ^tth<u8>)] struct S;", kNotAPath},
      {"#[tether(crate = ^tth::)] struct S;", kNotAPath},
      {"#[tether(crate = ^_)] struct S;", kNotAPath},
      {"#[tether(crate = ^(tth))] struct S;", kNotAPath},
      {"#[tether(crate = ^b\"tth\")] struct S;", kNotAPath},
      {"#[tether(crate = ^\"tth::\")] struct S;", kNotAPath},
      {"#[tether(crate = ^\"t\\x74h\")] struct S;", kNotAPath},
      {"#[tether(crate = ^\"r#tth\")] struct S;", kNotAPath},
      {"#[tether(crate = ^\"tth\"suffix)] struct S;", kNotAPath},
      {"#[tether(crate = tth)]\n#[tether(^crate = other)] struct S<'x, 'y>(&'x &'y u8);", kDuplicate},
      {"#[tether(crate = tth, ^crate = 1)] struct S;", kDuplicate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::string item = c.item;
    const size_t mark = item.find('^');
    ASSERT_NE(mark, std::string::npos);
    item.erase(mark, 1);
    Source source(item);
    const testing::Derived out = testing::derive(source.tokens.slice(), source.arena);
    ASSERT_EQ(out.error.messages.size(), 1u) << rust_text(out.tokens);
    const Message& message = out.error.messages[0];
    EXPECT_EQ(message.text, c.message);
    const size_t line_start = item.rfind('\n', mark);
    const size_t column = line_start == std::string::npos ? mark : mark - line_start - 1;
    EXPECT_EQ(source.column_of(message.start), static_cast<int>(column));
  }
}

// The root of every path into the runtime, as the options give it; an
// attribute of another name, or one without a `crate` option, is read as
// before.
TEST(DeriveDispatch, CratePathRootsTheRuntimesPaths) {
  struct Case {
    const char* item;
    const char* head;  // the impl up to `Tetherable`
    Form form;
  };
  const Case cases[] = {
      {"#[tether(crate = tth)] struct S;", "unsafe impl < 'a , > tth ::", Form::LifetimeFree},
      {"#[tether(crate = ::tth)] struct S<'x>(&'x u8);", "unsafe impl < 'a , > :: tth ::", Form::Covariant},
      {"#[tether(crate = crate::reexport::tth,)] struct S;",
       "unsafe impl < 'a , > crate :: reexport :: tth ::", Form::LifetimeFree},
      {"#[tether(crate = r#tth)] struct S;", "unsafe impl < 'a , > r#tth ::", Form::LifetimeFree},
      {"#[tether(crate = \" tth ::re\")] struct S;", "unsafe impl < 'a , > tth :: re ::", Form::LifetimeFree},
      {"#[tether(crate = r#\"::tth\"#)] struct S;", "unsafe impl < 'a , > :: tth ::", Form::LifetimeFree},
      {"#[tether(crate = tth, prove_covariance_manually, prove_covariance_manually)] struct S<'x>(&'x u8);",
       "unsafe impl < 'a , > tth ::", Form::Manual},
      {"#[tether(crate = tth)] #[other(prove_covariance_manually)] struct S<'x>(&'x u8);",
       "unsafe impl < 'a , > tth ::", Form::Manual},
      {"#[serde(crate = \"other\")] #[tether::x(crate = y)] struct S;",
       "unsafe impl < 'a , > tether ::", Form::LifetimeFree},
      {"#[tether(prove_covariance_manually, crate_path = x)] struct S<'x>(&'x u8);",
       "unsafe impl < 'a , > tether ::", Form::Covariant},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const Expansion expansion = expand(c.item);
    EXPECT_EQ(expansion.text.rfind(std::string(c.head) + " Tetherable", 0), 0u) << expansion.text;
    EXPECT_EQ(form_of(expansion), c.form);
  }
}

// The manual impl refuses a union with an error at the keyword; what the
// compiler receives is its compile error alone, nothing of an impl.
TEST(DeriveErrors, ManualUnionIsACompileError) {
  const Expansion out = expand("#[tether(prove_covariance_manually)]\nunion U<'x> { a: &'x u8 }");
  ASSERT_EQ(out.error.messages.size(), 1u);
  const std::string message(out.error.messages[0].text.view());
  EXPECT_EQ(message, "derive(Tetherable) cannot prove covariance manually for a union");
  EXPECT_EQ(out.text.rfind(":: core :: compile_error ! {", 0), 0u) << out.text;
  EXPECT_EQ(out.text.find("unsafe"), std::string::npos) << out.text;
  EXPECT_EQ(out.dump.substr(0, out.dump.find('\n')), "punct : joint @2:0");
}

// Items the parser never gives, spoiled after parsing so that a predicate
// the derive writes for them does not parse: a fault in the derive itself.
// It is an outcome of its own, at the call site, with nothing of the impl,
// also when it is met inside the variants after other arms were written.
TEST(DeriveErrors, InternalFaultIsReturnedNotThrown) {
  struct Case {
    const char* item;
    void (*spoil)(DeriveInput&);
    const char* message;
  };
  const Case cases[] = {
      {"struct S<T>(T);",
       [](DeriveInput& item) { static_cast<TypeParam&>(*item.generics.params[0]).ident.text = "struct"; },
       "a predicate the derive wrote does not parse: expected type"},
      {"#[tether(prove_covariance_manually)] enum E<'x, T> { A(&'x T), B(u8, Vec<T>) }",
       [](DeriveInput& item) {
         auto& type = static_cast<TypePath&>(*item.variants[1].fields.fields[1].type);
         type.path.segments[0].ident.text = "struct";
       },
       "a predicate the derive wrote does not parse: expected type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Source source(c.item);
    Error error;
    DeriveInput* item = parse_derive_input(source.tokens.slice(), source.arena, error);
    ASSERT_NE(item, nullptr);
    c.spoil(*item);
    TokenStream impl;
    EXPECT_EQ(tetherable_derive_impl(*item, source.arena, impl, error), Outcome::Fault);
    EXPECT_TRUE(impl.empty()) << rust_text(impl);
    ASSERT_EQ(error.messages.size(), 1u);
    EXPECT_EQ(error.messages[0].text, c.message);
    EXPECT_TRUE(error.messages[0].start.is_call_site());
  }
}

}  // namespace
}  // namespace tether
