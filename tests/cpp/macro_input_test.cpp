// Items as a macro_rules macro hands them to the derive: fragments wrapped in
// invisible groups (written `$(...)` here, see with_invisible_groups). The
// derive must read them where the fragment stands, and its output must be
// that of the item written out by hand, token for token and span for span,
// but for the groups it keeps around types and expressions: invisible, or
// parentheses where rustc, which reads a derive's output as if it held no
// invisible groups, would read the contents otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "case_tables.h"
#include "derive/derive.h"
#include "derive/lifetimes.h"
#include "derive/mentions.h"
#include "source/dump.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "test_support.h"

namespace tether {
namespace {

using testing::rust_text;
using testing::Source;
using testing::with_invisible_groups;

// The spans that open the input's invisible groups: a group of the output
// that opens with one of them printed a fragment's group, invisible or, where
// rustc would read its contents otherwise, as parentheses.
struct FragmentGroups {
  std::vector<Span> opens;

  explicit FragmentGroups(TokenSlice input) { collect(input); }

  bool printed(const TokenTree& tree) const {
    return tree.kind == TokenKind::Group &&
           (tree.delimiter == Delimiter::None || tree.delimiter == Delimiter::Parenthesis) &&
           std::find(opens.begin(), opens.end(), tree.open) != opens.end();
  }

 private:
  void collect(TokenSlice tokens) {
    for (uint32_t i = 0; i < tokens.size; i = tokens[i].next(i)) {
      if (tokens[i].kind != TokenKind::Group) continue;
      if (tokens[i].delimiter == Delimiter::None) opens.push_back(tokens[i].open);
      collect(tokens.group_contents(i));
    }
  }
};

// The tokens with every fragment's group replaced by its contents.
void copy_without_groups(TokenSlice tokens, const FragmentGroups& groups, TokenStream& out) {
  for (uint32_t i = 0; i < tokens.size; i = tokens[i].next(i)) {
    const TokenTree& tree = tokens[i];
    if (tree.kind != TokenKind::Group) {
      out.push(tree);
      continue;
    }
    if (groups.printed(tree)) {
      copy_without_groups(tokens.group_contents(i), groups, out);
      continue;
    }
    const uint32_t header = out.open_group(tree.delimiter, tree.span, tree.open, tree.close);
    copy_without_groups(tokens.group_contents(i), groups, out);
    out.close_group(header);
  }
}

TokenStream without_groups(TokenSlice tokens, const FragmentGroups& groups) {
  TokenStream out;
  copy_without_groups(tokens, groups, out);
  return out;
}

// The fragments' groups among the tokens, outermost first, each as Rust
// text, separated by " ; ".
void collect_groups(TokenSlice tokens, const FragmentGroups& groups, std::string& out) {
  for (uint32_t i = 0; i < tokens.size; i = tokens[i].next(i)) {
    if (tokens[i].kind != TokenKind::Group) continue;
    if (groups.printed(tokens[i])) {
      if (!out.empty()) out += " ; ";
      out += rust_text(TokenSlice{&tokens[i], 1 + tokens[i].descendants});
    }
    collect_groups(tokens.group_contents(i), groups, out);
  }
}

// One item in its two forms: as the macro hands it over and written out.
struct Fragmented : Source {
  explicit Fragmented(std::string_view item)
      : Source(item),
        from_macro(with_invisible_groups(tokens.slice())),
        groups(from_macro.slice()),
        by_hand(without_groups(from_macro.slice(), groups)) {}

  std::string dump(const TokenStream& out) const { return dump_tokens(out.slice(), spans); }

  TokenStream from_macro;
  FragmentGroups groups;
  TokenStream by_hand;
};

// The dump with the positions of binding identifiers left out: they are
// reported at the first token of their field, which for a field whose type
// is a fragment is the fragment's group, not the first token inside it.
std::string dump_without_binding_positions(const std::string& dump) {
  std::string out;
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    std::string line = dump.substr(start, end - start);
    if (line.find("ident __binding_") != std::string::npos) line = line.substr(0, line.find(" @"));
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

struct Expansion {
  std::string flat_dump;  // the output without the fragments' groups
  std::string groups;     // the fragments' groups it kept, as printed
  std::string text;
  Error error;  // empty for an impl
};

Expansion expand(const Fragmented& item, TokenSlice input, Arena& arena) {
  testing::Derived derived = testing::derive(input, arena);
  const TokenSlice out = derived.tokens.slice();
  const std::string flat = item.dump(without_groups(out, item.groups));
  std::string groups;
  collect_groups(out, item.groups, groups);
  return {dump_without_binding_positions(flat), groups, rust_text(out), std::move(derived.error)};
}

// Every fragment kind in every position it can stand in, in each of the
// three forms of impl. `kept` lists the fragments' groups of the output,
// invisible or as parentheses.
struct Case {
  const char* item;
  const char* kept;
};

void expect_same_as_by_hand(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Fragmented item(c.item);
    const Expansion by_hand = expand(item, item.by_hand.slice(), item.arena);
    ASSERT_TRUE(by_hand.error.empty()) << testing::first_message(by_hand.error);
    const Expansion from_macro = expand(item, item.from_macro.slice(), item.arena);
    EXPECT_TRUE(from_macro.flat_dump == by_hand.flat_dump)
        << "from the macro: " << from_macro.text << "\nby hand: " << by_hand.text;
    EXPECT_EQ(from_macro.groups, c.kept) << from_macro.text;
  }
}

// Registers a table of these cases for the kind-coverage test.
template <size_t N>
bool register_cases(const char* name, const Case (&cases)[N]) {
  return testing::register_case_table(name, testing::CaseForm::MacroItem, cases, &Case::item);
}

const Case kAttributesAndVisibility[] = {
    {"#[$(doc = \"x\")] $(pub) struct S<'x>(&'x str);", ""},
    {"#[$(allow(unused))] $(pub(crate)) struct S;", ""},
    {"$() struct S { $() a: u8, $(pub) b: u16 }", ""},
    {"$(pub(in crate::m)) enum E { #[$(inline)] A(#[$(allow(unused))] $(pub) u8) }", ""},
    {"struct S<#[$(allow(unused))] T>(T);", ""},
    {"#[$(tether(prove_covariance_manually))] struct S<'x, T>(&'x T);", ""},
    {"#[$(other[prove_covariance_manually])] struct S<'x>(&'x u8);", ""},
    {"#[tether($(prove_covariance_manually))] struct S<'x>(&'x u8);", ""},
    {"#[tether(prove_covariance_manually)] #[repr(C, $(packed))] struct S<'x>(&'x u8);", ""},
    {"#[tether(prove_covariance_manually)] #[$(repr(packed(2)))] struct S<'x>(&'x u8);", ""},
    {"#[$(doc) = $(\"x\")] #[doc = $(concat!(\"y\"))] struct S<#[$(cfg(all()))] T>(T);", ""},
};
[[maybe_unused]] const bool kAttributesAndVisibilityRegistered =
    register_cases("macro input: attributes and visibility", kAttributesAndVisibility);

TEST(MacroInput, AttributesAndVisibility) { expect_same_as_by_hand(kAttributesAndVisibility); }

const Case kLifetimes[] = {
    {"struct S<$('x)>(&$('x) str);", ""},
    {"struct S<$('x), T: $('x) + Clone>(&$('x) T) where T: $('x), $('x): $('x);", ""},
    {"struct S<'x: $('static), T: for<$('y)> Fn(&$('y) u8)>(&'x T);", ""},
    {"struct S<$('x)>(Foo<$('x), u8>, Box<dyn Tr + $('x)>);", ""},
    {"#[tether(prove_covariance_manually)] struct S<$('x), T>(&$('x) T, Vec<&$('x) T>);", ""},
    {"#[tether(prove_covariance_manually)] enum E<$('x)> { A(Cow<$('x), str>), B { b: &$('x) mut u8 } }", ""},
    {"struct S<T>(T) where for<$('y)> T: Tr<$('y)>, T: 'static;", ""},
};
[[maybe_unused]] const bool kLifetimesRegistered = register_cases("macro input: lifetimes", kLifetimes);

TEST(MacroInput, Lifetimes) { expect_same_as_by_hand(kLifetimes); }

const Case kTypesAndPaths[] = {
    {"struct S<T = $(u8)>(T, $(Vec<u8>));", ""},
    {"struct S<T: $(Clone) + $(core::fmt::Debug)>(T);", ""},
    {"struct S<T: $(Into<u8>)>(T) where T: $(Clone);", ""},
    {"struct S<T: Iterator<Item = $(u8)>>(T);", "<none> u8 </none>"},
    {"struct S<'x, T: $(Tr<'x>)>(&'x T, <$(u8) as $(Tr<'x>)>::Output, <$(u8)>::Output);", ""},
    {"#[tether(prove_covariance_manually)] struct S<'x, T>(Vec<$(T)>, &'x $(u8));",
     "<none> T </none> ; <none> T </none> ; <none> T </none> ; <none> T </none> ; <none> u8 </none> ; "
     "<none> u8 </none> ; <none> T </none> ; <none> u8 </none>"},
    {"#[tether(prove_covariance_manually)] struct S<'x>($(&$('x) u8), $(Box<dyn Tr + 'x>));",
     "<none> & 'a u8 </none> ; <none> & 'static u8 </none> ; <none> Box < dyn Tr + 'a > </none> ; "
     "<none> Box < dyn Tr + 'static > </none> ; <none> & 'static u8 </none> ; "
     "<none> Box < dyn Tr + 'static > </none>"},
    {"struct S<'x, T: 'x + $(core::ops::Add<u8>)>(&'x T, Box<dyn $(Tr) + $('x)>);", ""},
    {"#[tether(prove_covariance_manually)] struct S<'x>(Box<$(dyn Tr + 'x)>);",
     "( dyn Tr + 'a ) ; ( dyn Tr + 'static ) ; ( dyn Tr + 'static )"},
};
[[maybe_unused]] const bool kTypesAndPathsRegistered = register_cases("macro input: types and paths", kTypesAndPaths);

TEST(MacroInput, TypesAndPaths) { expect_same_as_by_hand(kTypesAndPaths); }

const Case kExpressionsAndLiterals[] = {
    {"struct S([u8; $(1 + 1)], Foo<$(3)>, Foo<{ $(1 + 1) }>, Foo<$(-1)>, Foo<$(N)>);", ""},
    {"enum E { A = $(1 + 1), B = $(7), C = $(1 + 1) * 2, D = $({ 3 }) }", ""},
    {"struct S<const N: usize = $(3)>([u8; N]);", ""},
    {"struct S<T: Tr<[u8; $(1 + 1) * 2]> + Tr<{ $(N) * $(1 + 1) }>>(T);", "( 1 + 1 ) ; <none> N </none> ; ( 1 + 1 )"},
    {"#[tether(prove_covariance_manually)] struct S<'x>([&'x u8; $(1 + 1) * 2], Foo<$(-1)>);",
     "( 1 + 1 ) ; ( 1 + 1 ) ; ( 1 + 1 )"},
    {"#[tether(prove_covariance_manually)] struct S<'x>([&'x u8; $(-2i32).abs() as usize], Foo<'x, $(-1)>);",
     "( - 2i32 ) ; ( - 2i32 ) ; <none> - 1 </none> ; <none> - 1 </none> ; ( - 2i32 ) ; <none> - 1 </none>"},
    {"#[tether(prove_covariance_manually)] struct S<'x, T>(Foo<$(T)>, [&'x u8; $(size_of::<T>())]);",
     "<none> T </none> ; <none> T </none> ; <none> size_of :: < T > () </none> ; "
     "<none> size_of :: < T > () </none> ; <none> T </none> ; <none> T </none> ; "
     "<none> size_of :: < T > () </none> ; <none> size_of :: < T > () </none> ; <none> T </none> ; "
     "<none> size_of :: < T > () </none>"},
};
[[maybe_unused]] const bool kExpressionsAndLiteralsRegistered =
    register_cases("macro input: expressions and literals", kExpressionsAndLiterals);

TEST(MacroInput, ExpressionsAndLiterals) { expect_same_as_by_hand(kExpressionsAndLiterals); }

// `$crate` as the first segment of a path, wherever a path can stand, comes
// through in every form of impl; it names no field, item or parameter.
TEST(MacroInput, DollarCratePaths) {
  struct Row {
    const char* item;
    int paths;  // the `$crate` paths of the output: each field type is written up to 5 times
  };
  const Row rows[] = {
      {"struct S<T: $crate::Tr = $crate::D>($crate::A, Vec<$crate::m::B<T>>);", 1},
      {"struct S<'x>(&'x $crate::A, <$crate::A as $crate::Tr>::Out, [u8; $crate::N], Foo<{ $crate::f() }>);", 0},
      {"#[tether(prove_covariance_manually)] struct S<'x, T: $crate::Tr>(&'x $crate::A<T>, $(pub(in $crate::m)) u8);",
       6},
      {"#[tether(prove_covariance_manually)] enum E<'x> { A($crate::W<'x>), B { b: [&'x u8; $crate::N] } }", 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    Source source(row.item);
    const TokenStream input = with_invisible_groups(source.tokens.slice());
    const testing::Derived derived = testing::derive(input.slice(), source.arena);
    ASSERT_TRUE(derived.error.empty()) << testing::first_message(derived.error);
    const std::string text = rust_text(derived.tokens.slice());
    int paths = 0;
    for (size_t at = text.find("$crate ::"); at != std::string::npos; at = text.find("$crate ::", at + 1)) ++paths;
    EXPECT_EQ(paths, row.paths) << text;
  }
  for (const char* item : {"struct $crate;", "struct S { $crate: u8 }", "struct S<$crate>(u8);", "enum E { $crate }"}) {
    SCOPED_TRACE(item);
    Source source(item);
    const TokenStream input = with_invisible_groups(source.tokens.slice());
    Error error;
    EXPECT_EQ(parse_derive_input(input.slice(), source.arena, error), nullptr);
  }
}

// A `$t:ty` that a recursive macro wraps again at each level (`Vec<$t>`)
// nests as deep as the type written out, and past the limit the refusal is
// the nesting guard's own, however the fragment could otherwise be read.
TEST(MacroInput, NestedTypeFragments) {
  auto nested = [](size_t depth, const char* open, const char* close) {
    std::string type = "u8";
    for (size_t i = 0; i < depth; ++i) type = open + type + close;
    return type;
  };
  const std::string too_deep = "nesting too deep: the item nests more than " + std::to_string(kMaxNesting) + " levels";
  struct Row {
    size_t depth;
    bool derives;
  };
  for (const Row row : {Row{kMaxNesting - 8, true}, Row{kMaxNesting + 1, false}}) {
    for (const char* manual : {"", "#[tether(prove_covariance_manually)] "}) {
      SCOPED_TRACE(std::to_string(row.depth) + " " + manual);
      for (const std::string& type : {nested(row.depth, "Vec<$(", ")>"), nested(row.depth, "Vec<", ">")}) {
        Source source(std::string(manual) + "struct S<'x>(&'x " + type + ");");
        const TokenStream input = with_invisible_groups(source.tokens.slice());
        const testing::Derived derived = testing::derive(input.slice(), source.arena);
        EXPECT_EQ(testing::first_message(derived.error), row.derives ? "" : too_deep);
      }
    }
  }
}

// A fragment that does not fit where it stands is an error at its tokens.
TEST(MacroInput, Errors) {
  struct Row {
    const char* item;
    const char* message;
    const char* at;
  };
  const Row rows[] = {
      {"struct S<$('x 'y)>(u8);", "expected generic parameter", "1:10"},
      {"struct S($(u8 u8));", "unexpected token", "1:14"},
      {"struct S<T: $(u8 +)>(T);", "unexpected token", "1:17"},
      {"#[$()] struct S;", "unexpected end of input, expected identifier", "1:4"},
      {"$(pub struct) S;", "unexpected token", "1:6"},
      {"struct S(Foo<$(1 +)>);", "unexpected end of input, expected expression", "1:18"},
      {"enum E { A = $() }", "unexpected end of input, expected expression", "1:15"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    Source source(row.item);
    const TokenStream input = with_invisible_groups(source.tokens.slice());
    Error error;
    EXPECT_EQ(parse_derive_input(input.slice(), source.arena, error), nullptr);
    EXPECT_EQ(testing::first_message(error), row.message);
    EXPECT_EQ(testing::first_position(error, source.spans), row.at);
  }
}

// Invisible groups nested past the limit are refused, also where the
// parser only looks into them to choose a reading (a lifetime, a path, an
// operand that reads otherwise), which takes no stack however deep.
TEST(MacroInput, DeeplyNestedGroupsAreRefused) {
  auto nested = [](const char* inner) {
    std::string out;
    for (int i = 0; i < 100000; ++i) out += "(";
    out += inner;
    for (int i = 0; i < 100000; ++i) out += ")";
    return out;
  };
  // Every parenthesis of these becomes an invisible group.
  const std::string items[] = {
      "struct S { a: Vec<" + nested("u8") + "> }",
      "struct S { a: [u8; 1 * " + nested("x + 1") + "] }",
      "struct S<'a> { a: &" + nested("'a") + " u8 }",
  };
  for (const std::string& item : items) {
    SCOPED_TRACE(item.substr(0, 20));
    Source source(item);
    for (TokenTree& tree : source.tokens.trees) {
      if (tree.kind == TokenKind::Group && tree.delimiter == Delimiter::Parenthesis) tree.delimiter = Delimiter::None;
    }
    Error error;
    EXPECT_EQ(parse_derive_input(source.tokens.slice(), source.arena, error), nullptr);
    EXPECT_EQ(testing::first_message(error), "nesting too deep: the item nests more than 512 levels");
  }
}

// A type as the parser reads it and the printer writes it back: groups
// around a lifetime or a path are gone, those around types and expressions
// stay; and as lifetime replacement writes it for rustc, with parentheses
// where the contents would read otherwise without the group.
TEST(MacroInput, PrintedAndReplacedGroups) {
  struct Row {
    const char* type;
    const char* printed;
    const char* replaced;  // every free lifetime made `'a`
  };
  const Row rows[] = {
      {"&$('x) $(u8)", "& 'x <none> u8 </none>", "& 'a <none> u8 </none>"},
      {"&'x $(dyn Tr + Send)", "& 'x <none> dyn Tr + Send </none>", "& 'a ( dyn Tr + Send )"},
      {"&'x $($(impl Tr +))", "& 'x <none> <none> impl Tr + </none> </none>", "& 'a <none> ( impl Tr + ) </none>"},
      {"Box<$(dyn Tr)>", "Box < <none> dyn Tr </none> >", "Box < <none> dyn Tr </none> >"},
      {"<$(u8) as $(Tr<$('x)>)>::Out", "< <none> u8 </none> as Tr < 'x > > :: Out",
       "< <none> u8 </none> as Tr < 'a > > :: Out"},
      {"[u8; $(1 + 1) * 2]", "[ u8 ; <none> 1 + 1 </none> * 2 ]", "[ u8 ; ( 1 + 1 ) * 2 ]"},
      {"[u8; $(N) * $($(f(2).x[0]?))]", "[ u8 ; <none> N </none> * <none> <none> f ( 2 ) . x [ 0 ] ? </none> </none> ]",
       "[ u8 ; <none> N </none> * <none> <none> f ( 2 ) . x [ 0 ] ? </none> </none> ]"},
      {"[u8; $(x as usize) + $(-1) + $(-x)]",
       "[ u8 ; <none> x as usize </none> + <none> - 1 </none> + <none> - x </none> ]",
       "[ u8 ; ( x as usize ) + ( - 1 ) + ( - x ) ]"},
      {"Foo<$(-1), $(N), { $(1 + 1) }, $(T)>",
       "Foo < <none> - 1 </none> , <none> N </none> , { <none> 1 + 1 </none> } , <none> T </none> >",
       "Foo < <none> - 1 </none> , <none> N </none> , { ( 1 + 1 ) } , <none> T </none> >"},
      {"dyn $(Tr) + $('x) + $(a::B<u8>)", "dyn Tr + 'x + a :: B < u8 >", "dyn Tr + 'a + a :: B < u8 >"},
      {"for<$('b)> fn(&$('b) u8, &$('x) u8)", "for < 'b > fn ( & 'b u8 , & 'x u8 )",
       "for < 'b > fn ( & 'b u8 , & 'a u8 )"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    Source source(row.type);
    const TokenStream input = with_invisible_groups(source.tokens.slice());
    Error error;
    const Type* type = parse_type(input.slice(), source.arena, error);
    ASSERT_NE(type, nullptr) << testing::first_message(error);
    TokenStream printed;
    print(*type, printed);
    EXPECT_EQ(rust_text(printed), row.printed);
    TokenStream replaced;
    Fault fault;
    print(*replace_lifetime(*type, custom_lt("'a", fault), source.arena), replaced);
    EXPECT_FALSE(fault.raised());
    EXPECT_EQ(rust_text(replaced), row.replaced);
  }
}

}  // namespace
}  // namespace tether
