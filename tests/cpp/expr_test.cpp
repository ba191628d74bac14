// Expressions held as tokens: printing gives back the lexed tokens with
// their spans, the scan finds the types and paths written in them and the
// invisible groups that read otherwise, what it reads that is wrong gets a
// positioned error, deep nesting is refused, and both traversals reach the
// held pieces while leaving labels, macro tokens and nested items alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "case_tables.h"
#include "syntax/fold.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "syntax/visit.h"
#include "test_support.h"
#include "traversal_agreement.h"

namespace tether {
namespace {

using testing::rust_text;

// One lexed and parsed expression with everything it refers to.
struct Parsed : testing::Source {
  // The constructor's parse fills this in, and message() and where() read it, so both describe
  // that one parse.
  Error parse_error;
  // Stays null when the parse fails, so tests check it before they dereference it. Nothing here
  // deletes the tree: its nodes come from the arena handed to parse_expr, and it must not be used
  // after this object is gone.
  Expr* expr = nullptr;

  // `invisible`: parenthesis groups become invisible groups, as macro_rules
  // hands over a `$e:expr` or `$p:pat`.
  explicit Parsed(std::string_view source, bool invisible = false) : Source(source) {
    // The trees lie in one flat sequence with a group's contents right after it, so this single
    // loop also reaches nested parentheses. Only the delimiter changes; the spans and descendant
    // counts stay, which keeps the stream well formed. Brackets and braces are left as they are.
    for (TokenTree& tree : tokens.trees) {
      if (invisible && tree.kind == TokenKind::Group && tree.delimiter == Delimiter::Parenthesis) {
        tree.delimiter = Delimiter::None;
      }
    }
    // Parsing has to come after the loop above, since the parser must already see the changed
    // delimiters.
    expr = parse_expr(tokens.slice(), arena, parse_error);
  }

  std::string message() const { return testing::first_message(parse_error); }
  // Gives "line:column" with lines counted from 1 and columns from 0, so the `2` in `f(1 2)` is at
  // 1:4. Input that runs out outside any group has no token to point at and gives "call".
  std::string where() const { return testing::first_position(parse_error, spans); }
};

// Works for any node that print() has an overload for; the tests use it on expressions, patterns,
// types and paths. The text is rebuilt from printed tokens, so its spacing is that of rust_text
// and not of the source: `x::<T>::y` becomes `x :: < T > :: y`.
template <class Node>
std::string printed(const Node& node) {
  TokenStream out;
  print(node, out);
  return rust_text(out);
}

// ------------------------------------------------------------ round trip --

// clang-format off
const char* const kRoundTrip[] = {
    // literals, paths, calls, members
    "1", "true", "'c'", "\"s\"", "b'x'", "1.5e3", "x", "r#type", "_", "::a::b", "a::b::<T, U>::c",
    "Vec::<u8>::new()", "<T as Trait>::f", "<T>::g()", "<Vec<u8> as IntoIterator>::Item::default()",
    "self", "Self::X", "super::x", "crate::y", "f(a, b,)", "x.f::<'a, T>(1)", "x.0", "x.await", "x[0][1]",
    "x?", "x??.y", "x.r#match",
    // operators
    "-x", "!x", "*x", "- - x", "!!x", "a + b * c - d / e % f", "a << b >> c", "a & b | c ^ d", "a == b",
    "a != b", "a < b", "a <= b", "a > b", "a >= b", "a && b || c", "a..b", "a..=b", "..b", "a..", "..",
    "..=b", "a = b", "a += 1", "a -= 1", "a *= 1", "a /= 1", "a %= 1", "a ^= 1", "a &= 1", "a |= 1",
    "a <<= 1", "a >>= 1", "x as u8", "x as *const T", "&x as &dyn Trait", "x as &'a T", "&x", "&mut x",
    "&raw const x", "&raw mut x", "& & x", "& &x", "&&&mut x", "a&&b", "a||b", "a<-b",
    // blocks and control flow
    "{}", "{ 1 }", "'a: {}", "unsafe { x }", "const { 1 + 1 }", "async {}", "async move { x.await }",
    "try { x? }", "if a {} else if b {} else {}", "if let Some(x) = y && let Ok(z) = w && x > z {}",
    "match x { A => 1, B | C if c => {} D => (), _ => {} }", "match x { | A | B => 1 }", "loop { break }",
    "'a: loop { break 'a 1; }", "while x < 10 { x += 1; }", "'b: while let Some(y) = it.next() { continue 'b; }",
    "for (i, x) in v.iter().enumerate() {}", "'c: for x in 0..n { break 'c }", "return", "return 1",
    "break 'a", "continue", "yield x", "yield", "let Some(x) = y",
    // closures
    "|| 1", "|a, b| a + b", "|a: u8, b: &'a T,| -> u8 { a }", "move |x| x", "async move |x| x",
    "for<'a> |x: &'a u8| *x", "|(a, b): (u8, u8)| a", "| | 0", "|x: &'a u8| -> &'a u8 { x }",
    // aggregates and macros
    "S { a: 1, b, ..base }", "S { 0: x, 1: y }", "S {}", "a::S::<T> { x }", "<S as T>::Assoc { a }",
    "S { a, .. }", "(a, b)", "(a,)", "()", "(a)", "[a, b, c]", "[]", "[0u8; 4]", "[x; N * 2]", "m!(a b c)",
    "m![1, 2]", "m! { x }", "a::m!(x) + 1", "try!(x)",
    // attributes
    "#[attr] x", "#[a] #[b] f(x)", "{ #![inner] 1 }", "S { #[cfg(a)] a: 1 }", "{ #[a] x; #[b] let y = 1; }",
    // statements and nested items
    "{ let x = 1; let y: u8; let (a, b) = t; let Some(z) = o else { return; }; ; x }",
    "{ fn f<T>(t: T) -> T { t } struct S; struct T(u8); enum E { A } impl<const N: usize> X<{ N }> for Y {} "
    "use a::{b, c}; const C: S = S {}; static mut M: u8 = 0; type A = B; trait Tr {} mod m {} mod n; "
    "extern crate x; extern \"C\" {} macro_rules! m { () => {} } pub(crate) fn g() {} "
    "#[cfg(x)] unsafe impl Send for Z {} union U { a: u8 } fn h() -> impl Fn() -> X<{ 3 }> {} "
    "auto trait A {} default fn d() {} struct P<const N: usize = { 3 }>; x }",
    "{ if a {} *b = 1; match c {} - 1 }", "{ m!{} m!(); x }", "{ match x {}.len() }", "{ {} }",
    // patterns
    "match x { ref mut a @ Some(_) => 1, &(b, ..) => 2, [c, d @ .., e] => 3, "
    "P::Q { f, ref g, h: 1..=5, .. } => 4, -1 | 2..=3 | 'a'..='z' => 5, <T>::C => 6, m!() => 7, "
    "const { 1 } => 8, (x) => 9, S(..) => 10, ..=0 => 11, 5.. => 12, &&mut x => 13, "
    "S { 0: a, #[a] .. } => 14, true => 15, X..=Y => 16, a::b::<T>::C => 17, (a,) => 18, -1.5 => 19 }",
    // multi-line input keeps its positions
    "{\n  let x = [\n    1,\n  ];\n  x\n}",
};
// clang-format on
[[maybe_unused]] const bool kRoundTripRegistered =
    testing::register_case_table("expression round trip", testing::CaseForm::Expr, kRoundTrip);

// Compares the flat streams tree by tree, leaving out spacing and the source field. The return
// type must stay void because the ASSERT macros return from the function they are used in. That
// also means a failed ASSERT here leaves only this helper, and the calling test goes on.
void expect_same_trees(TokenSlice got, TokenSlice want) {
  // Equal sizes are required first, since the loop indexes both slices by the size of the first.
  ASSERT_EQ(got.size, want.size) << rust_text(got);
  for (uint32_t i = 0; i < got.size; ++i) {
    const TokenTree& g = got[i];
    const TokenTree& w = want[i];
    SCOPED_TRACE("token " + std::to_string(i));
    // Trees of different kinds have nothing useful left to compare, so the helper stops here
    // instead of adding a failure for each field.
    ASSERT_EQ(g.kind, w.kind);
    EXPECT_EQ(g.text, w.text);
    EXPECT_EQ(g.raw, w.raw);
    EXPECT_EQ(g.punct, w.punct);
    EXPECT_EQ(g.span, w.span);
    // A group's contents follow it in the flat stream, so equal descendant counts at equal
    // positions mean equal nesting.
    EXPECT_EQ(g.descendants, w.descendants);
    // Delimiter and delimiter spans are compared for groups only, as leaf tokens have no use for
    // them.
    if (g.kind == TokenKind::Group) {
      EXPECT_EQ(g.delimiter, w.delimiter);
      EXPECT_EQ(g.open, w.open);
      EXPECT_EQ(g.close, w.close);
    }
  }
}

// The index of the first tree that differs in anything but spacing, or -1;
// quiet, for streams too long to trace token by token.
int64_t first_difference(TokenSlice got, TokenSlice want) {
  // Walks the common prefix only; a difference in length is settled after the loop.
  for (uint32_t i = 0; i < got.size && i < want.size; ++i) {
    const TokenTree& g = got[i];
    const TokenTree& w = want[i];
    // Unlike expect_same_trees, this compares the group fields of leaf tokens too, so those must
    // hold the same values in lexed and printed trees.
    const bool same = g.kind == w.kind && g.text == w.text && g.raw == w.raw && g.punct == w.punct &&
                      g.span == w.span && g.descendants == w.descendants && g.delimiter == w.delimiter &&
                      g.open == w.open && g.close == w.close;
    // The index widens to the signed 64-bit return type, which leaves -1 free to mean that nothing
    // differs.
    if (!same) return i;
  }
  // The common prefix matches here, so only the lengths can differ. With 3 trees against 5, the
  // result below is 3, the first position that one side lacks.
  if (got.size == want.size) return -1;
  return std::min(got.size, want.size);
}

// Spans are compared as well as text, so a printer that rebuilt the right tokens at the wrong
// positions would fail. A text that does not parse ends the test, whereas a token mismatch is
// reported and the loop moves on to the next text.
TEST(ExprRoundTrip, PrintsTheLexedTokensWithTheirSpans) {
  for (const char* text : kRoundTrip) {
    SCOPED_TRACE(text);
    Parsed parsed(text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message() << " at " << parsed.where();
    TokenStream out;
    print(*parsed.expr, out);
    expect_same_trees(out.slice(), parsed.tokens.slice());
  }
}

TEST(ExprRoundTrip, VisitFoldAndDetectionAgree) {
  for (const char* text : kRoundTrip) {
    SCOPED_TRACE(text);
    Parsed parsed(text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    // The helper returns a description of the disagreement, so comparing with the empty string
    // puts that description into the failure output.
    EXPECT_EQ(testing::traversal_disagreement(*parsed.expr, parsed), "");
  }
}

TEST(ExprRoundTrip, BaseFoldIsADeepCopy) {
  for (const char* text : kRoundTrip) {
    SCOPED_TRACE(text);
    Parsed parsed(text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    // A second arena keeps the copy's nodes apart from the original's. It lives for one iteration,
    // so the copy has to be printed before the iteration ends.
    Arena copies;
    Fold fold(copies);
    Expr* copy = fold.fold_expr(*parsed.expr);
    // The pointer check rules out a fold that hands back its input. The token comparison below
    // then shows that the new tree has the same content.
    EXPECT_NE(copy, parsed.expr);
    TokenStream out;
    print(*copy, out);
    expect_same_trees(out.slice(), parsed.tokens.slice());
  }
}

// An expression prints as the printer prints nodes: an operator joint but
// for its last character, other punctuation alone, a float tuple index
// split; macro and attribute tokens as written.
TEST(ExprRoundTrip, PrintsAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"a<<=b", "a <<= b"},
      {"&&x", "& & x"},
      {"a&&b", "a && b"},
      {"x.0.1", "x . 0 . 1"},
      {"x.0.1.2", "x . 0 . 1 . 2"},
      {"x.5. y", "x . 5 . y"},
      {"x.5. 1. 2", "x . 5 . 1 . 2"},
      {"a..=b", "a ..= b"},
      {"'a: loop {}", "'a : loop {}"},
      {"x::<T>::y", "x :: < T > :: y"},
      {"{ x?; }", "{ x ? ; }"},
      {"#![a] x", "# ! [ a ] x"},
      {"m!(a::<b>) + c", "m ! ( a ::< b > ) + c"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    Parsed parsed(text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    EXPECT_EQ(printed(*parsed.expr), want);
  }
  // Both indices and the dot between them carry the float literal's span.
  Parsed parsed("x.0.1");
  ASSERT_NE(parsed.expr, nullptr);
  TokenStream out;
  print(*parsed.expr, out);
  ASSERT_EQ(out.size(), 5u);
  const Span literal = parsed.tokens.trees[2].span;
  for (uint32_t i = 2; i < 5; ++i) EXPECT_EQ(out.trees[i].span, literal);
  EXPECT_EQ(out.trees[2].source, kNoSource);
}

// ------------------------------------------------------------------ scan --

// What the scan holds: each held piece as `type:`, `path:` or `turbofish:`
// and its tokens, and each loose group as `loose:` and its contents. Each
// piece's node prints as its tokens but for spacing, which the printer
// takes from the syntax.
std::string held(const Expr& e) {
  std::string out;
  for (const Held& piece : e.held) {
    static constexpr const char* kKinds[] = {"type", "path", "turbofish"};
    const TokenSlice written{e.tokens.data + piece.start, piece.size};
    TokenStream tokens;
    print(piece.type, tokens);
    print(piece.qself, tokens);
    print(piece.path, tokens);
    print(piece.turbofish, tokens);
    EXPECT_EQ(first_difference(tokens.slice(), written), -1) << rust_text(tokens);
    out += std::string(" ") + kKinds[static_cast<int>(piece.kind)] + ":" + rust_text(written);
  }
  for (uint32_t offset : e.loose_groups) {
    EXPECT_EQ(e.tokens[offset].delimiter, Delimiter::None);
    out += " loose:" + rust_text(e.tokens.group_contents(offset));
  }
  return out;
}

struct ScanCase {
  const char* text;
  const char* held;
};

const ScanCase kScan[] = {
    // types and paths with arguments, wherever an operand or a type stands
    {"x as T + y as &'a U", " type:T type:& 'a U"},
    {"size_of::<T>() * 2", " path:size_of ::< T >"},
    {"<T as Tr<U>>::N", " path:< T as Tr < U >>:: N"},
    {"<T>::f(<U>::g())", " path:< T >:: f path:< U >:: g"},
    {"a::b::<T>::c { x }", " path:a :: b ::< T >:: c"},
    {"x.m::<'a, T>(y).n()", " turbofish:::< 'a , T >"},
    {"Vec::<u8>::new", " path:Vec ::< u8 >:: new"},
    {"a::b + c::d::e", ""},
    {"m::<T>!(U as V)", " path:m ::< T >"},
    {"m!(x as T) + f::<U>()", " path:f ::< U >"},
    // `<` compares after an operand, `|` is an operator there
    {"a < b && c > d", ""},
    {"a << <T>::N", " path:< T >:: N"},
    {"a | b || c", ""},
    {"x = |a: A, (b, c): (B, C)| -> R { a }", " type:A type:( B , C ) type:R"},
    {"|| x as T", " type:T"},
    {"move |a| a", ""},
    {"for<'b> |a: &'b A| a", " type:& 'b A"},
    // statements, patterns and items
    {"{ let a: A = 1; let (b, c) = d; let e: E; a }", " type:A type:E"},
    {"{ if a {} <T>::f() }", " path:< T >:: f"},
    {"{ if a {} else {} |x: X| x }", " type:X"},
    {"{ x } < y", ""},
    {"{ fn f<T>(t: T) -> T { t as T } struct S(<T>::A); x as X }", " type:X"},
    {"{ const C: T = 1; static S: T = 2; use a::<T>; C as U }", " type:U"},
    {"match x { P::<T>::A(y) if y as Y => 1, <U>::B | Q::<V> { .. } => {} _ => z as Z }",
     " path:P ::< T >:: A type:Y path:< U >:: B path:Q ::< V > type:Z"},
    {"if let Some(a) = b::<B>() {} else { c as C }", " path:b ::< B > type:C"},
    {"for a in b::<B>() { a as A; }", " path:b ::< B > type:A"},
    {"S { a: x as A, b: <B>::c }", " type:A path:< B >:: c"},
    {"'a: loop { break 'a x as X }", " type:X"},
    {"#[a(T as U)] x", ""},
    {"[0; size_of::<[T; N]>()]", " path:size_of ::< [ T ; N ] >"},
};

TEST(ExprScan, HoldsTheTypesAndPathsWrittenInIt) {
  for (const ScanCase& c : kScan) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message() << " at " << parsed.where();
    EXPECT_EQ(held(*parsed.expr), c.held);
  }
}

// macro_rules hands `$e:expr` over in an invisible group (written here as
// a parenthesis); in operand position, one whose contents are no single
// operand, call, field, index or block is loose.
TEST(ExprScan, LooseGroupsAreThoseThatReadOtherwise) {
  const ScanCase cases[] = {
      {"(a + b) * 2", " loose:a + b"},
      {"(a) * (-b) + (f(x).y[0]?) + (m!(z)) + ({ c } + 1)", " loose:- b loose:{ c } + 1"},
      {"(x as u8) - (<T>::N) - (S { a }) - ('l: {}) - ('m: loop {})",
       " type:u8 path:< T >:: N loose:x as u8 loose:'m : loop {}"},
      {"(a = b) + (..c) + (|d| d) + (&e) + (if f {} else {}) + (unsafe { g }) + (1)",
       " loose:a = b loose:.. c loose:| d | d loose:& e loose:if f {} else {}"},
      {"((a + b)) + ((c))", " loose:<none> a + b </none> loose:a + b"},
      {"x.f((a + b), (c))", " loose:a + b"},
      {"m!{(a + b)} + f::<(c + d)>", " path:f ::< <none> c + d </none> >"},
      {"match x { (A | B) => (c + d) }", " loose:c + d"},
      {"{ let (a) = (b + c); }", " loose:b + c"},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text, true);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message() << " at " << parsed.where();
    EXPECT_EQ(held(*parsed.expr), c.held);
    TokenStream out;
    print(*parsed.expr, out);
    expect_same_trees(out.slice(), parsed.tokens.slice());
  }
}

// ---------------------------------------------------------------- errors --

struct ErrorCase {
  const char* text;
  // The complete text of the first message, compared exactly.
  const char* message;
  // A "line:column" position with columns from 0, or "call". When input ends inside a group, the
  // position is that of the closing delimiter: `(1 +)` reports 1:4.
  const char* where;
};

// rustc has parsed every derive input, so only what the scan reads is
// checked: that there is an expression, where it ends, the types and paths
// it holds, and the nested items it skips.
const ErrorCase kErrors[] = {
    {"", "unexpected end of input, expected expression", "call"},
    {"[1; ]", "unexpected end of input, expected expression", "1:4"},
    {"1 +", "unexpected end of input, expected expression", "call"},
    {"(1 +)", "unexpected end of input, expected expression", "1:4"},
    {"a = -, b", "expected expression", "1:5"},
    {"{\n  let a = 1;\n  a +\n}", "unexpected end of input, expected expression", "4:0"},
    {"x.", "unexpected end of input, expected identifier or tuple index", "call"},
    {"x.1e5", "expected identifier or tuple index", "1:2"},
    {"x.5. 1e5", "expected identifier or tuple index", "1:5"},
    {"x.5. +", "expected identifier or tuple index", "1:5"},
    {"a, b", "unexpected token", "1:1"},
    {"|a, b| a, c", "unexpected token", "1:8"},
    {"f::<A, B>(), c", "unexpected token", "1:11"},
    {"a < b, c > d", "unexpected token", "1:5"},
    {"{ a }; b", "unexpected token", "1:5"},
    {"x as", "unexpected end of input, expected type", "call"},
    {"x as + 1", "expected type", "1:5"},
    {"f::<A", "unexpected end of input, expected `>`", "call"},
    {"<T as>::f", "expected identifier", "1:5"},
    {"{ let a: = 1; }", "expected type", "1:9"},
    {"|a: | a", "expected type", "1:4"},
    {"|a| -> { a }", "expected type", "1:7"},
    {"{ fn f() }", "unexpected end of input, expected `{` or `;`", "1:9"},
    {"{ use a::{b} }", "unexpected end of input, expected `;`", "1:13"},
    {"for<'a x| x", "expected `>`", "1:7"},
};

TEST(ExprErrors, SayWhatWasExpectedWhere) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text);
    // A failed parse gives no partial tree. The three checks are EXPECTs, so one run shows the
    // result, message and position of a failing case together.
    EXPECT_EQ(parsed.expr, nullptr);
    EXPECT_EQ(parsed.message(), c.message);
    EXPECT_EQ(parsed.where(), c.where);
  }
}

// The stream with its leaf token at `index` removed or doubled, the
// enclosing groups resized.
TokenStream damaged(const TokenStream& tokens, uint32_t index, bool doubled) {
  TokenStream out;
  for (uint32_t i = 0; i < tokens.size(); ++i) {
    TokenTree tree = tokens.trees[i];
    // A group at i covers the trees from i + 1 to i + descendants, so this holds for every group
    // around the token. In `f(a)` the group is at 1 with one descendant and `a` is at 2: removing
    // `a` leaves 0 descendants, doubling it makes 2.
    if (tree.kind == TokenKind::Group && i < index && index <= i + tree.descendants) {
      tree.descendants = doubled ? tree.descendants + 1 : tree.descendants - 1;
    }
    // The tree is a copy, so the input stream is unchanged. The index must name a leaf: dropping a
    // group's own tree would leave its contents behind without it.
    if (i != index || doubled) out.push(tree);
    // The second copy follows at once and keeps the same span, so both lie inside the same groups.
    if (i == index && doubled) out.push(tree);
  }
  return out;
}

// Damaged input either fails with a message or, if it is still an
// expression, prints back exactly.
TEST(ExprErrors, DamagedInputFailsCleanlyOrRoundTrips) {
  for (const char* text : kRoundTrip) {
    Parsed parsed(text);
    for (uint32_t i = 0; i < parsed.tokens.size(); ++i) {
      // Groups are skipped because damaged() can only remove or double a single tree.
      if (parsed.tokens.trees[i].kind == TokenKind::Group) continue;
      for (bool doubled : {false, true}) {
        SCOPED_TRACE(std::string(text) + (doubled ? " doubling token " : " without token ") + std::to_string(i));
        const TokenStream input = damaged(parsed.tokens, i, doubled);
        Error error;
        // All damaged variants of one text are parsed into the same arena, which is released
        // together with `parsed`.
        Expr* expr = parse_expr(input.slice(), parsed.arena, error);
        if (!expr) {
          // An ASSERT is needed here because the next line reads the first message.
          ASSERT_FALSE(error.empty());
          EXPECT_FALSE(error.messages[0].text.empty());
          continue;
        }
        // Some damage leaves a valid expression, such as `!x` without its `!`. Such a parse must
        // not leave an error behind.
        EXPECT_TRUE(error.empty());
        TokenStream out;
        print(*expr, out);
        // The comparison is with the damaged stream, not the original, so the parser may not
        // quietly drop or repair a token.
        expect_same_trees(out.slice(), input.slice());
      }
    }
  }
}

// Builds the long inputs below. The count must not be negative, because it is cast to an unsigned
// size for the reservation.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// Deep nesting of groups is refused, so that neither the scan nor the
// printer or a traversal recurses past the limit.
TEST(ExprErrors, DeepNestingIsRefused) {
  constexpr int n = 100000;
  const std::string cases[] = {
      repeat("(", n) + "x" + repeat(")", n),    "1 + (" + repeat("1 + (", n) + "1" + repeat(")", n + 1),
      "a" + repeat(".f(a", n) + repeat(")", n), repeat("{", n) + repeat("}", n),
      repeat("[", n) + repeat("]", n),          "match x { " + repeat("(", n) + "y" + repeat(")", n) + " => 1 }",
      "size_of::<" + repeat("&", n) + "T>()",   "x as " + repeat("[", n) + "u8" + repeat("]", n),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    Parsed parsed(text);
    EXPECT_EQ(parsed.expr, nullptr);
    EXPECT_EQ(parsed.message(), "nesting too deep: the item nests more than 512 levels");
  }
  // Invisible groups too, which the scan looks into before it enters them.
  Parsed invisible("1 * " + repeat("(", n) + "x + 1" + repeat(")", n), true);
  EXPECT_EQ(invisible.expr, nullptr);
  EXPECT_EQ(invisible.message(), "nesting too deep: the item nests more than 512 levels");
}

// Prefixes, operators and keywords nest no group: however many there are,
// the scan reads them in one loop.
TEST(ExprErrors, LongFlatRunsAreOneLevel) {
  constexpr int n = 100000;
  const std::string cases[] = {
      repeat("-", n) + "x",
      repeat("&", n) + "x",
      repeat("x = ", n) + "1",
      repeat("|x| ", n) + "x",
      repeat("return ", n),
      "if a {}" + repeat(" else if a {}", n),
      "match x { " + repeat("&", n) + "y => 1 }",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    Parsed parsed(text);
    EXPECT_NE(parsed.expr, nullptr) << parsed.message();
  }
}

// Moderate nesting stays well within the limit.
TEST(ExprErrors, ModerateNestingParses) {
  // The 100 parentheses stay below the limit of 512. The other two grow to the left, as sums and
  // method calls do.
  const std::string cases[] = {
      repeat("(", 100) + "x" + repeat(")", 100),
      "1" + repeat(" + 1", 200),
      "a" + repeat(".b()", 100),
  };
  for (const std::string& text : cases) {
    Parsed parsed(text);
    EXPECT_NE(parsed.expr, nullptr) << parsed.message();
  }
}

// ------------------------------------------------------------ traversals --

// Records the lifetimes and the type paths that the traversal meets.
class Recorder : public Visit {
 public:
  // Entries are appended with a leading space as they are met, so comparing this string checks the
  // order of the visits as well as their number.
  std::string seen;

  void visit_lifetime(const Lifetime& node) override {
    // The entry is added before the base call, which puts an outer node in front of what it
    // contains.
    seen += " '" + std::string(node.ident.text);
    Visit::visit_lifetime(node);
  }
  // Called for paths used as types, not for paths in expressions, so in `f::<'d, U>()` the `U` is
  // recorded and the `f` is not.
  void visit_type_path(const TypePath& node) override {
    seen += " T:" + printed(node.path);
    // Without the base call the traversal would stop here and miss what lies inside the path, such
    // as the `'g` in `Y<'g>`.
    Visit::visit_type_path(node);
  }
};

class ReplaceLifetimes : public Fold {
 public:
  using Fold::Fold;
  // The original lifetime is ignored and a new one returned. No source text in these tests
  // contains `'z`, so finding it in printed output proves a replacement.
  Lifetime fold_lifetime(Lifetime) override {
    Lifetime replacement;
    make_lifetime("'z", Span::call_site(), replacement);
    return replacement;
  }
};

// One source text with the expected result of each traversal: Recorder gives the first string, and
// printing after ReplaceLifetimes gives the second.
struct ReachCase {
  const char* text;
  const char* seen;      // lifetimes and type paths, in source order
  const char* replaced;  // printed after every lifetime became 'z
};

// Labels and a closure's binder are no nodes: only what the expression
// holds is reached.
const ReachCase kReach[] = {
    {"'a: loop { break 'a }", "", "'a : loop { break 'a }"},
    {"x as &'c T", " 'c T:T", "x as & 'z T"},
    {"f::<'d, U>()", " 'd T:U", "f :: < 'z , U > ()"},
    {"x.m::<'e, V>()", " 'e T:V", "x . m :: < 'z , V > ()"},
    {"for<'f> |x: &'f W| -> X { x }", " 'f T:W T:X", "for < 'f > | x : & 'z W | -> X { x }"},
    {"{ let y: Y<'g> = 1; y }", " T:Y < 'g > 'g", "{ let y : Y < 'z > = 1 ; y }"},
    {"<Q as Tr<'h>>::f()", " T:Q 'h", "< Q as Tr < 'z > > :: f ()"},
    {"T::N + S { a: P::Q }", "", "T :: N + S { a : P :: Q }"},
    {"match v { P::R(..) if w as R => 1 }", " T:R", "match v { P :: R ( .. ) if w as R => 1 }"},
    {"m!(&'i Z) + [0; 1]", "", "m ! ( & 'i Z ) + [ 0 ; 1 ]"},
    {"|| async move { x.await }", "", "|| async move { x . await }"},
    {"x.m::<'a>()[y as &'b T] as &'c U + z as V", " 'a 'b T:T 'c T:U T:V",
     "x . m :: < 'z > () [ y as & 'z T ] as & 'z U + z as V"},
    {"[0; { fn f<'j>(x: &'j J) {} 1 }] as [K; N]", " T:K", "[ 0 ; { fn f < 'j > ( x : & 'j J ) {} 1 } ] as [ K ; N ]"},
};

TEST(ExprTraversal, VisitReachesLabelsLifetimesAndTypesButNotExpressionPaths) {
  for (const ReachCase& c : kReach) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    Recorder recorder;
    recorder.visit_expr(*parsed.expr);
    // The last row of the table mixes postfix, index and cast nodes, so it also checks that a
    // left-deep tree is visited in source order.
    EXPECT_EQ(recorder.seen, c.seen);
  }
}

TEST(ExprTraversal, FoldReplacesEveryLifetimeAndNothingElse) {
  for (const ReachCase& c : kReach) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    // The new nodes share the arena with the original, which must stay alive and unchanged because
    // it is printed again below.
    ReplaceLifetimes fold(parsed.arena);
    // The complete text is compared, so a change to anything besides a lifetime would show too.
    EXPECT_EQ(printed(*fold.fold_expr(*parsed.expr)), c.replaced);
    EXPECT_EQ(printed(*parsed.expr).find("'z"), std::string::npos);  // the original is unchanged
  }
}

// Long flat expressions: each shape at 100,000 repetitions scans, prints
// back its tokens with their spans, and is visited and folded whole, each
// piece it holds reaching the hooks.
TEST(ExprScan, LongExpressionsScanPrintVisitAndFold) {
  constexpr int n = 100000;
  struct Shape {
    const char* name;
    std::string text;
    int lifetimes;  // lifetimes in held pieces, each replaced by the fold
    int held;
  };
  const Shape shapes[] = {
      {"sum", "1" + repeat(" + 1", n), 0, 0},
      {"mixed precedence", "a" + repeat(" * b - c << d", n), 0, 0},
      {"method calls", "a" + repeat(".m::<'x>(y)", n), n, n},
      {"casts", "x" + repeat(" as &'x T", n), n, n},
      {"every kind", "a" + repeat(".b.c()[0]?.await as &'x T + <T>::f(1)", n), n, 2 * n},
      {"statements", "{ x" + repeat(".f(); let a: A = a", n) + "; }", 0, n},
      {"array length", "[0u8; 1" + repeat(" + 1", n) + "]", 0, 0},
  };
  class Counter : public Visit {
   public:
    int held = 0;
    int lifetimes = 0;
    void visit_expr(const Expr& node) override {
      held += static_cast<int>(node.held.size);
      Visit::visit_expr(node);
    }
    void visit_lifetime(const Lifetime& node) override {
      ++lifetimes;
      Visit::visit_lifetime(node);
    }
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Parsed parsed(shape.text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    TokenStream out;
    print(*parsed.expr, out);
    EXPECT_EQ(first_difference(out.slice(), parsed.tokens.slice()), -1);

    Counter counter;
    counter.visit_expr(*parsed.expr);
    EXPECT_EQ(counter.held, shape.held);
    EXPECT_EQ(counter.lifetimes, shape.lifetimes);

    ReplaceLifetimes fold(parsed.arena);
    const std::string folded = printed(*fold.fold_expr(*parsed.expr));
    size_t replaced = 0;
    for (size_t at = folded.find("'z"); at != std::string::npos; at = folded.find("'z", at + 1)) ++replaced;
    EXPECT_EQ(replaced, static_cast<size_t>(shape.lifetimes));
    EXPECT_EQ(folded.find("'x"), std::string::npos);
  }
}

}  // namespace
}  // namespace tether
