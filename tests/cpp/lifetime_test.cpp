// Lifetime replacement: every free lifetime of a type becomes the given one,
// with the call-site span; every other token comes back with its span.
#include <gtest/gtest.h>

#include "derive/lifetimes.h"
#include "derive/fault.h"
#include "syntax/print.h"
#include "test_support.h"

namespace tether {
namespace {

using testing::rust_text;
using testing::Source;

struct ReplaceCase {
  const char* type;
  const char* at_static;
  const char* at_a;
};

const ReplaceCase kReplaceCases[] = {
    {"u8", "u8", "u8"},
    {"Vec<Option<(u8, [u16; 4])>>", "Vec < Option < ( u8 , [ u16 ; 4 ] ) > >",
     "Vec < Option < ( u8 , [ u16 ; 4 ] ) > >"},
    {"&'x str", "& 'static str", "& 'a str"},
    {"&'x mut &'y T", "& 'static mut & 'static T", "& 'a mut & 'a T"},
    {"&mut T", "& mut T", "& mut T"},
    {"Cow<'static, str>", "Cow < 'static , str >", "Cow < 'a , str >"},
    {"Cow<'_, str>", "Cow < '_ , str >", "Cow < '_ , str >"},
    {"fn(&u8) -> &'_ u8", "fn ( & u8 ) -> & '_ u8", "fn ( & u8 ) -> & '_ u8"},
    {"&'static T", "& 'static T", "& 'a T"},
    {"Box<dyn Fn(&u8) + 'x>", "Box < dyn Fn ( & u8 ) + 'static >", "Box < dyn Fn ( & u8 ) + 'a >"},
    {"Box<dyn ::core::any::Any + 'x>", "Box < dyn :: core :: any :: Any + 'static >",
     "Box < dyn :: core :: any :: Any + 'a >"},
    // A binder's lifetimes are its own within its scope, and only there.
    {"for<'b> fn(&'b u8) -> &'b u8", "for < 'b > fn ( & 'b u8 ) -> & 'b u8", "for < 'b > fn ( & 'b u8 ) -> & 'b u8"},
    {"for<'b> fn(&'b u8, &'x u8)", "for < 'b > fn ( & 'b u8 , & 'static u8 )", "for < 'b > fn ( & 'b u8 , & 'a u8 )"},
    {"(for<'b> fn(&'b u8), &'b u8)", "( for < 'b > fn ( & 'b u8 ) , & 'static u8 )",
     "( for < 'b > fn ( & 'b u8 ) , & 'a u8 )"},
    {"for<'b> fn(for<'c> fn(&'c u8, &'b u8), &'x u8)",
     "for < 'b > fn ( for < 'c > fn ( & 'c u8 , & 'b u8 ) , & 'static u8 )",
     "for < 'b > fn ( for < 'c > fn ( & 'c u8 , & 'b u8 ) , & 'a u8 )"},
    {"Box<dyn for<'b> Fn(&'b u8) -> &'x u8 + Send + 'x>",
     "Box < dyn for < 'b > Fn ( & 'b u8 ) -> & 'static u8 + Send + 'static >",
     "Box < dyn for < 'b > Fn ( & 'b u8 ) -> & 'a u8 + Send + 'a >"},
    {"Box<dyn Tr<Assoc: for<'b> Fn(&'b u8)> + 'b>", "Box < dyn Tr < Assoc : for < 'b > Fn ( & 'b u8 ) > + 'static >",
     "Box < dyn Tr < Assoc : for < 'b > Fn ( & 'b u8 ) > + 'a >"},
    {"<&'x T as Trait<'y>>::Assoc", "< & 'static T as Trait < 'static > > :: Assoc",
     "< & 'a T as Trait < 'a > > :: Assoc"},
    {"a::b<'x>::C<'y, T>", "a :: b < 'static > :: C < 'static , T >", "a :: b < 'a > :: C < 'a , T >"},
    {"impl Iterator<Item = &'x u8> + use<'x, T>", "impl Iterator < Item = & 'static u8 > + use < 'static , T >",
     "impl Iterator < Item = & 'a u8 > + use < 'a , T >"},
    {"(*const &'x u8, [&'y u8], [&'z u8; 2], (&'w u8))",
     "( * const & 'static u8 , [ & 'static u8 ] , [ & 'static u8 ; 2 ] , ( & 'static u8 ) )",
     "( * const & 'a u8 , [ & 'a u8 ] , [ & 'a u8 ; 2 ] , ( & 'a u8 ) )"},
    // Lifetimes inside an expression are not the type's.
    {"[&'x u8; { 'l: loop { break 'l 4; } }]", "[ & 'static u8 ; { 'l : loop { break 'l 4 ; } } ]",
     "[ & 'a u8 ; { 'l : loop { break 'l 4 ; } } ]"},
    {"[u8; size_of::<&'static str>() + 1]", "[ u8 ; size_of :: < & 'static str > () + 1 ]",
     "[ u8 ; size_of :: < & 'static str > () + 1 ]"},
    {"Foo<{ size_of::<&'x u8>() }, &'x u8>", "Foo < { size_of :: < & 'x u8 > () } , & 'static u8 >",
     "Foo < { size_of :: < & 'x u8 > () } , & 'a u8 >"},
    {"m!(&'x u8)", "m ! ( & 'x u8 )", "m ! ( & 'x u8 )"},
    {"Vec<m!(&'x u8)>", "Vec < m ! ( & 'x u8 ) >", "Vec < m ! ( & 'x u8 ) >"},
};

bool is_lifetime_at(TokenSlice trees, uint32_t i) {
  if (trees[i].is_punct('\'') && trees[i].spacing == Spacing::Joint) return true;
  return i > 0 && trees[i].kind == TokenKind::Ident && trees[i - 1].is_punct('\'');
}

// Printed input and printed output line up token for token: a lifetime is
// two tokens either way. The tokens of the lifetimes replaced (those that
// read `'a` at `'a`; no input names `'a`) must be call-site, all others
// must keep the input's spans.
void expect_spans(const Type& input, const Type& output, TokenSlice at_a) {
  TokenStream before, after;
  print(input, before);
  print(output, after);
  ASSERT_EQ(before.size(), after.size());
  ASSERT_EQ(at_a.size, after.size());
  const TokenSlice trees = after.slice();
  for (uint32_t i = 0; i < trees.size; ++i) {
    const TokenTree& was = before.trees[i];
    const TokenTree& now = trees[i];
    const uint32_t name = at_a[i].kind == TokenKind::Ident ? i : i + 1;
    if (is_lifetime_at(at_a, i) && at_a[name].text == "a") {
      EXPECT_TRUE(now.span.is_call_site()) << "lifetime token " << i;
    } else {
      EXPECT_EQ(now.span, was.span) << "token " << i;
      EXPECT_EQ(now.open, was.open) << "token " << i;
      EXPECT_EQ(now.close, was.close) << "token " << i;
    }
  }
}

// `'a`, which the derive's templates name.
Lifetime a_lt() {
  Fault fault;
  const Lifetime lifetime = custom_lt("'a", fault);
  EXPECT_FALSE(fault.raised()) << fault.what();
  return lifetime;
}

TEST(LifetimeReplace, EveryFreeLifetimeBecomesTheGivenOne) {
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.type);
    Source source(c.type);
    const Type* type = source.type();
    ASSERT_NE(type, nullptr);
    const Type* at_static = replace_lifetime(*type, static_lt(), source.arena);
    const Type* at_a = replace_lifetime(*type, a_lt(), source.arena);

    TokenStream printed_static, printed_a, printed_input;
    print(*at_static, printed_static);
    print(*at_a, printed_a);
    EXPECT_EQ(rust_text(printed_static), c.at_static);
    EXPECT_EQ(rust_text(printed_a), c.at_a);
    expect_spans(*type, *at_static, printed_a.slice());
    expect_spans(*type, *at_a, printed_a.slice());

    // The input is left as it was.
    print(*type, printed_input);
    Source again(c.type);
    TokenStream reprinted;
    print(*again.type(), reprinted);
    EXPECT_EQ(rust_text(printed_input), rust_text(reprinted));
  }
}

TEST(LifetimeReplace, MadeLifetimesAreCallSite) {
  for (const Lifetime& lifetime : {static_lt(), a_lt()}) {
    EXPECT_TRUE(lifetime.apostrophe.is_call_site());
    EXPECT_TRUE(lifetime.ident.span.is_call_site());
  }
  EXPECT_EQ(static_lt().ident.text, "static");
  EXPECT_EQ(a_lt().ident.text, "a");
}

// A text that is no lifetime is a fault of the derive, raised for the
// edges to report, never a crash of the compiler that loaded the plug-in.
TEST(LifetimeReplace, MadeFromNoLifetimeIsAnInternalError) {
  for (const char* text : {"a", "'", "'1", ""}) {
    SCOPED_TRACE(text);
    Fault fault;
    custom_lt(text, fault);
    EXPECT_TRUE(fault.raised());
    EXPECT_EQ(fault.what(), "not a lifetime: " + std::string(text));
  }
}

}  // namespace
}  // namespace tether
