// Parameter detection: which field types name a type parameter of the item
// (by a path of one plain identifier) and which mention a lifetime other
// than `'static`.
#include <gtest/gtest.h>

#include "derive/mentions.h"
#include "test_support.h"

namespace tether {
namespace {

using testing::Source;

struct DetectCase {
  const char* type;
  bool parameter;
  bool lifetime;
};

// The item's type parameters are T and V; U is some other type, N a const
// parameter and 'x the item's lifetime.
const DetectCase kDetectCases[] = {
    {"T", true, false},
    {"U", false, false},
    {"V", true, false},
    {"r#T", true, false},
    {"Vec<Option<T>>", true, false},
    {"Vec<U>", false, false},
    {"(T, T, T)", true, false},
    {"T::Assoc", false, false},
    {"self::T", false, false},
    {"::T", false, false},
    {"T<>", false, false},
    {"T<U>", false, false},
    {"T()", false, false},
    {"<T as Trait>::Assoc", true, false},
    {"<U as Trait>::T", false, false},
    {"<U as T>::Assoc", false, false},
    {"<U as Trait<T>>::Assoc", true, false},
    {"&'x T", true, true},
    {"&T", true, false},
    {"&'static T", true, false},
    {"&'static str", false, false},
    {"Cow<'static, str>", false, false},
    {"Option<&'x u8>", false, true},
    {"Cow<'_, str>", false, false},
    {"fn(&u8) -> &'_ u8", false, false},
    {"*const T", true, false},
    {"[T]", true, false},
    {"[T; 4]", true, false},
    {"[u8; N]", false, false},
    {"[u8; size_of::<T>()]", true, false},
    {"[u8; T::N]", false, false},
    {"[u8; size_of::<&'x T>()]", true, false},
    {"[u8; { 'l: loop { break 'l 4; } }]", false, false},
    {"for<'b> fn(&'b u8)", false, false},
    {"for<'b> fn(&'b T)", true, false},
    {"for<'b> fn(&'b u8, &'x u8)", false, true},
    {"(for<'b> fn(&'b u8), &'b u8)", false, true},
    {"Box<dyn for<'b> Fn(&'b u8)>", false, false},
    {"Box<dyn for<'b> Fn(&'b u8) + 'x>", false, true},
    {"fn(T) -> U", true, false},
    {"fn(U) -> T", true, false},
    {"Box<dyn Fn(T) -> U>", true, false},
    {"Box<dyn Trait<T> + 'x>", true, true},
    {"Box<dyn Trait + 'static>", false, false},
    {"Box<dyn T>", false, false},
    {"impl Iterator<Item = T>", true, false},
    {"impl Iterator<Item: Into<T>>", true, false},
    {"impl Sized + use<'x>", false, true},
    {"Wrapper<{ N }>", false, false},
    {"m!(T, 'x)", false, false},
    {"Vec<m!(T)>", false, false},
};

// Each case's type against the parameters of `S<'x, T, V, const N: usize>`.
template <size_t N>
void expect_mentions(const DetectCase (&cases)[N]) {
  Source item("struct S<'x, T, V, const N: usize>;");
  const std::vector<Ident> params = testing::type_param_names(*item.item());
  const ParamNameSet set(params.data(), params.size());
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.type);
    Source source(c.type);
    const Type* type = source.type();
    ASSERT_NE(type, nullptr);
    const TypeMentions mentions = check_type_for_parameters(*type, set);
    EXPECT_EQ(mentions.parameter, c.parameter);
    EXPECT_EQ(mentions.lifetime, c.lifetime);
  }
}

TEST(VisitorDetect, ParameterAndLifetimeMentions) { expect_mentions(kDetectCases); }

// Inside an expression a parameter is named by a type written there (a
// cast's, an annotation's, a closure's, a generic argument, a qualified
// self), never by an expression path, a field or method name, a binding, a
// label, a macro's tokens or a nested item; no lifetime there counts.
const DetectCase kInExpressions[] = {
    {"[u8; x as T]", true, false},
    {"[u8; -x as &dyn Tr<T>]", true, false},
    {"[u8; <T>::N]", true, false},
    {"[u8; <U as T>::N]", false, false},
    {"[u8; f::<&'x T>()]", true, false},
    {"[u8; x.m::<T>()]", true, false},
    {"[u8; S::<T> { a: 1 }.a]", true, false},
    {"[u8; m::<T>!()]", true, false},
    {"Foo<N = { size_of::<T>() }>", true, false},
    {"[u8; (|x: T| 0)(y)]", true, false},
    {"[u8; (|x| -> T { x })(y)]", true, false},
    {"[u8; for<'b> |x: &'b T| 0]", true, false},
    {"[u8; a | |x: T| 0]", true, false},
    {"[u8; { let (a, b): (T, U) = c; 0 }]", true, false},
    {"[u8; { if a {} <T>::N }]", true, false},
    {"[u8; { if a {} else {} |x: T| 0; 1 }]", true, false},
    {"[u8; match x { y if y as T > 0 => 1, _ => 0 }]", true, false},
    {"[u8; match x { P::<T>::A => 1, _ => 2 }]", true, false},
    {"[u8; { 'a: { break 'a x as T } }]", true, false},
    {"[u8; { union.x as T }]", true, false},
    {"[u8; { N }]", false, false},
    {"[u8; r#T::N]", false, false},
    {"[u8; (|x| x)(T)]", false, false},
    {"[u8; x.T + x.T()]", false, false},
    {"[u8; T { a: 1 }.a]", false, false},
    {"[u8; { let T = y; 0 }]", false, false},
    {"[u8; match x { T::A => 1, _ => 2 }]", false, false},
    {"[u8; 'T: loop {}]", false, false},
    {"[u8; a < T && b > c]", false, false},
    {"[u8; { x } < T]", false, false},
    {"[u8; #[a(T)] m!(T)]", false, false},
    {"[u8; { fn f() -> T { 0 } struct S(T); const C: T = 1; impl Tr for T {} 1 }]", false, false},
    {"[u8; { macro_rules! m { () => { T } } type A = T; union U { a: T } 0 }]", false, false},
};

TEST(VisitorDetect, InsideExpressions) { expect_mentions(kInExpressions); }

TEST(VisitorDetect, NoParametersFindsOnlyLifetimes) {
  const ParamNameSet empty;
  Source source("HashMap<T, &'x T>");
  const TypeMentions mentions = check_type_for_parameters(*source.type(), empty);
  EXPECT_FALSE(mentions.parameter);
  EXPECT_TRUE(mentions.lifetime);
}

}  // namespace
}  // namespace tether
