// Expressions, blocks, statements and patterns: printing gives back the
// lexed tokens with their spans, operators group by Rust's precedence,
// bad input gets a positioned error, deep nesting and long chains are
// refused, and both traversals reach labels, lifetimes and types inside
// expressions while leaving macro tokens alone.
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
    "&raw const x", "&raw mut x", "&&x", "& &x", "&&&mut x", "a&&b", "a||b", "a<-b",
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
// The variable exists only so that its initializer runs during static initialization and registers
// the table. The table holds plain string literals and is constant-initialized, so it is ready by
// then whatever the order of other initializers.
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

// Printed spacing comes from the syntax: operators joint but for their last
// character, one-character tokens alone; a float tuple index splits.
TEST(ExprRoundTrip, SpacingAndSplitIndices) {
  // `a<<=b` keeps `<<=` in one piece because its first two characters are joint to the next. `&&x`
  // comes out as `& & x` because it parses as two nested references, while the `&&` in `a&&b` is a
  // single operator.
  const std::pair<const char*, const char*> cases[] = {
      {"a<<=b", "a <<= b"},          {"&&x", "& & x"},        {"a&&b", "a && b"},
      {"x.0.1", "x . 0 . 1"},        {"x.0.1.2", "x . 0 . 1 . 2"}, {"a..=b", "a ..= b"},
      {"'a: loop {}", "'a : loop {}"}, {"x::<T>::y", "x :: < T > :: y"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    Parsed parsed(text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message();
    EXPECT_EQ(printed(*parsed.expr), want);
  }
  // Both indices and the dot between them carry the float literal's span.
  Parsed parsed("x.0.1");
  // `x.0.1` is lexed as three trees, `x`, `.` and the float `0.1`, but the parser reads two tuple
  // indices from it.
  ASSERT_NE(parsed.expr, nullptr);
  TokenStream out;
  print(*parsed.expr, out);
  // The printed trees are `x`, `.`, `0`, `.` and `1`. The size is asserted because the lines below
  // index up to 4.
  ASSERT_EQ(out.size(), 5u);
  // In the lexed stream the float literal is the tree at index 2.
  const Span literal = parsed.tokens.trees[2].span;
  for (uint32_t i = 2; i < 5; ++i) EXPECT_EQ(out.trees[i].span, literal);
  // The index `0` is only part of a lexed token, so it has no lexed tree of its own to name as its
  // source.
  EXPECT_EQ(out.trees[2].source, kNoSource);
}

// ------------------------------------------------------------- structure --

std::string sx(const Expr* e);
// Blocks, expressions and patterns contain one another, so the overloads for expressions and
// patterns are declared before the block overload and sx_list, which call them. Together they
// write a tree as nested parentheses with the operator first, which makes the grouping visible in
// a string.
std::string sx(const Pat* p);

// Writes the statements between braces, separated by one space. The block must not be null.
std::string sx(const Block* b) {
  std::string out = "{";
  for (const Stmt* s : b->stmts) {
    // The text starts as a lone `{`, so a size above 1 means a statement has already been written
    // and a separator is due.
    if (out.size() > 1) out += ' ';
    switch (s->kind) {
      case StmtKind::Local: {
        const auto& local = static_cast<const Local&>(*s);
        // The initializer and the else block appear only if present. The semicolon that ends a
        // `let` is not shown, so `let x: u8 = 1;` gives `(let (: x u8) 1)`.
        out += "(let " + sx(local.pat) + (local.init ? " " + sx(local.init) : "") +
               (local.diverge ? " else " + sx(local.diverge) : "") + ")";
        break;
      }
      // An item is reduced to one word: the structure tests check where it begins and ends among
      // the statements, and its contents are covered by the round trip.
      case StmtKind::Item: out += "item"; break;
      case StmtKind::Expr: {
        const auto& stmt = static_cast<const StmtExpr&>(*s);
        // The semicolon is kept because it separates a statement from the block's value: `{a;}`
        // and `{a}` are different trees.
        out += sx(stmt.expr) + (stmt.semi.present() ? ";" : "");
        break;
      }
      case StmtKind::Empty: out += ";"; break;
    }
  }
  return out + "}";
}

// Takes lists of expressions or of patterns, through whichever sx overload fits the element.
template <class T>
std::string sx_list(const Punctuated<T>& list) {
  std::string out;
  // The space goes in front of an element, so an empty list adds nothing and `()` becomes
  // `(tuple)`. Separators are dropped: `(a,)` gives `(tuple a)`, and the word `tuple` is what
  // tells it from `(paren a)`.
  for (const auto& pair : list.pairs) out += " " + sx(pair.value);
  return out;
}

// A missing end of a range shows as a dash, which keeps the positions clear: `..b` is `(.. - b)`
// and `a..` is `(.. a -)`.
std::string opt(const Expr* e) { return e ? sx(e) : "-"; }

std::string sx(const Expr* e) {
  // Optional children can be passed without a check. The block and pattern overloads have no such
  // guard, so their callers test for null first.
  if (!e) return "-";
  // Only the number of attributes is shown, enough to see which node owns them: `#[a] -x` gives
  // `#1 (- x)`, with the attribute on the whole negation. The default case below leaves this
  // prefix out and prints the attribute tokens themselves.
  const std::string attrs = e->attrs.empty() ? "" : "#" + std::to_string(e->attrs.size) + " ";
  switch (e->kind) {
    case ExprKind::Binary: {
      const auto* b = static_cast<const ExprBinary*>(e);
      // Compound assignments also come through here with their operator text, so `a += b -= c`
      // gives `(+= a (-= b c))`. Only plain `=` has its own kind.
      return attrs + "(" + std::string(b->op.op) + " " + sx(b->left) + " " + sx(b->right) + ")";
    }
    case ExprKind::Assign: {
      const auto* a = static_cast<const ExprAssign*>(e);
      return attrs + "(= " + sx(a->left) + " " + sx(a->right) + ")";
    }
    case ExprKind::Unary: {
      const auto* u = static_cast<const ExprUnary*>(e);
      return attrs + "(" + std::string(u->op.op) + " " + sx(u->expr) + ")";
    }
    case ExprKind::Reference: {
      const auto* r = static_cast<const ExprReference*>(e);
      return attrs + (r->mut_kw.present() ? "(&mut " : "(& ") + sx(r->expr) + ")";
    }
    case ExprKind::RawAddr: {
      const auto* r = static_cast<const ExprRawAddr*>(e);
      // The mutability keyword is printed as it was written, `const` or `mut`. A bare `&raw` is a
      // reference to a path named `raw` and takes the Reference case.
      return attrs + "(&raw " + std::string(r->mutability.text) + " " + sx(r->expr) + ")";
    }
    case ExprKind::Cast: {
      const auto* c = static_cast<const ExprCast*>(e);
      // The target type is written as its tokens, so `*const T` appears as `* const T` without
      // parentheses of its own.
      return attrs + "(as " + sx(c->expr) + " " + printed(*c->type) + ")";
    }
    case ExprKind::Range: {
      const auto* r = static_cast<const ExprRange*>(e);
      return attrs + "(" + std::string(r->limits.op) + " " + opt(r->start) + " " + opt(r->end) + ")";
    }
    case ExprKind::Field: {
      const auto* f = static_cast<const ExprField*>(e);
      // A named field sets the member and a tuple field sets the index, so the one that is present
      // decides which text is used.
      return attrs + "(. " + sx(f->base) + " " +
             std::string(f->member.present() ? f->member.text : f->index.text) + ")";
    }
    case ExprKind::MethodCall: {
      const auto* m = static_cast<const ExprMethodCall*>(e);
      std::string name = "." + std::string(m->method.text);
      // The turbofish is attached to the method name, not listed as an argument: `a.b::<T>(c)`
      // gives `(.b:: < T > a c)`, where `a` is the receiver and `c` the argument.
      if (m->turbofish) {
        TokenStream out;
        print(*m->turbofish, out);
        name += rust_text(out);
      }
      return attrs + "(" + name + " " + sx(m->receiver) + sx_list(m->args) + ")";
    }
    case ExprKind::Call: {
      const auto* c = static_cast<const ExprCall*>(e);
      return attrs + "(call " + sx(c->func) + sx_list(c->args) + ")";
    }
    case ExprKind::Index: {
      const auto* i = static_cast<const ExprIndex*>(e);
      return attrs + "(index " + sx(i->expr) + " " + sx(i->index) + ")";
    }
    case ExprKind::Try: return attrs + "(? " + sx(static_cast<const ExprTry*>(e)->expr) + ")";
    case ExprKind::Await: return attrs + "(await " + sx(static_cast<const ExprAwait*>(e)->base) + ")";
    case ExprKind::Paren: return attrs + "(paren " + sx(static_cast<const ExprParen*>(e)->expr) + ")";
    case ExprKind::Tuple: return attrs + "(tuple" + sx_list(static_cast<const ExprTuple*>(e)->elems) + ")";
    case ExprKind::Array: return attrs + "(array" + sx_list(static_cast<const ExprArray*>(e)->elems) + ")";
    case ExprKind::Repeat: {
      const auto* r = static_cast<const ExprRepeat*>(e);
      return attrs + "(repeat " + sx(r->expr) + " " + sx(r->len) + ")";
    }
    case ExprKind::Closure: {
      const auto* c = static_cast<const ExprClosure*>(e);
      std::string params;
      for (const auto& pair : c->params.pairs) {
        // The accumulated text is empty only before the first parameter, so this puts a space
        // between parameters and none in front.
        params += (params.empty() ? "" : " ") + sx(pair.value.pat);
        // The type is optional for each parameter: `|a, b: T|` gives `(a b:T)`.
        if (pair.value.type) params += ":" + printed(*pair.value.type);
      }
      return attrs + "(closure" + (c->move_kw.present() ? " move" : "") + " (" + params + ")" +
             (c->output.type ? " -> " + printed(*c->output.type) : "") + " " + sx(c->body) + ")";
    }
    case ExprKind::Block: {
      const auto* b = static_cast<const ExprBlock*>(e);
      // The label's identifier is stored without its apostrophe, so it is added back here. An
      // unlabelled block adds no word of its own and shows as bare braces.
      return attrs + (b->label.name.present() ? "'" + std::string(b->label.name.ident.text) + " " : "") +
             sx(b->block);
    }
    case ExprKind::Unsafe: return attrs + "(unsafe " + sx(static_cast<const ExprUnsafe*>(e)->block) + ")";
    case ExprKind::If: {
      const auto* i = static_cast<const ExprIf*>(e);
      // The else branch is an expression, either a block or another `if`, so an `else if` chain
      // nests to the right: `(if a {b} (if c {d} {e}))`.
      return attrs + "(if " + sx(i->cond) + " " + sx(i->then_branch) +
             (i->else_branch ? " " + sx(i->else_branch) : "") + ")";
    }
    case ExprKind::Let: {
      const auto* l = static_cast<const ExprLet*>(e);
      return attrs + "(let " + sx(l->pat) + " " + sx(l->expr) + ")";
    }
    case ExprKind::Match: {
      const auto* m = static_cast<const ExprMatch*>(e);
      std::string arms;
      for (const Arm& arm : m->arms) {
        // The guard sits between pattern and arrow, and an or-pattern stays one pattern in front
        // of it: `A | B if c => 1` gives `((or A B) if c => 1)`.
        arms += " (" + sx(arm.pat) + (arm.guard ? " if " + sx(arm.guard) : "") + " => " + sx(arm.body) + ")";
      }
      return attrs + "(match " + sx(m->expr) + arms + ")";
    }
    case ExprKind::ForLoop: {
      const auto* f = static_cast<const ExprForLoop*>(e);
      // Labels are written out for `loop` and plain blocks but not for `for` and `while`; the
      // round-trip table holds labelled examples of both.
      return attrs + "(for " + sx(f->pat) + " " + sx(f->iter) + " " + sx(f->body) + ")";
    }
    case ExprKind::While: {
      const auto* w = static_cast<const ExprWhile*>(e);
      return attrs + "(while " + sx(w->cond) + " " + sx(w->body) + ")";
    }
    case ExprKind::Loop: {
      const auto* l = static_cast<const ExprLoop*>(e);
      return attrs + "(loop" + (l->label.name.present() ? " '" + std::string(l->label.name.ident.text) : "") +
             " " + sx(l->body) + ")";
    }
    case ExprKind::Break: {
      const auto* b = static_cast<const ExprBreak*>(e);
      // Label and value are independent, so `break 'a 1 + 2` shows both and the whole sum is the
      // value: `(break 'a (+ 1 2))`.
      return attrs + "(break" + (b->label.present() ? " '" + std::string(b->label.ident.text) : "") +
             (b->value ? " " + sx(b->value) : "") + ")";
    }
    case ExprKind::Return: {
      const auto* r = static_cast<const ExprReturn*>(e);
      return attrs + "(return" + (r->value ? " " + sx(r->value) : "") + ")";
    }
    case ExprKind::Struct: {
      const auto* s = static_cast<const ExprStruct*>(e);
      std::string fields;
      for (const auto& pair : s->fields.pairs) {
        const FieldValue& f = pair.value;
        fields += " " + std::string(f.member.present() ? f.member.text : f.index.text);
        // The value is shown only after a written colon, which keeps the shorthand `b` apart from
        // `b: b`.
        if (f.colon.present()) fields += ":" + sx(f.value);
      }
      // The two dots may stand without a base expression: `S { a, .. }` ends in `..` alone, while
      // `..c` adds the base right behind them.
      return attrs + "(struct " + printed(s->path) + fields +
             (s->dot_dot.present() ? " .." + (s->rest ? sx(s->rest) : "") : "") + ")";
    }
    // Kinds without a case of their own, such as literals, paths and macros, are written as plain
    // tokens. Attributes are then part of that text, which is why `#[a] x + y` gives `(+ # [ a ] x
    // y)` and shows the attribute bound to `x` alone.
    default: {
      TokenStream out;
      print(*e, out);
      return rust_text(out);
    }
  }
}

// Patterns use the same notation as expressions. The pointer is dereferenced at once, so it must
// not be null.
std::string sx(const Pat* p) {
  switch (p->kind) {
    case PatKind::Ident: {
      const auto* i = static_cast<const PatIdent*>(p);
      // The first piece is made a std::string because two string literals cannot be joined with
      // `+`.
      return std::string(i->by_ref.present() ? "ref " : "") + (i->mut_kw.present() ? "mut " : "") +
             std::string(i->ident.text) + (i->subpat ? " @ " + sx(i->subpat) : "");
    }
    case PatKind::Or: return "(or" + sx_list(static_cast<const PatOr*>(p)->cases) + ")";
    case PatKind::Tuple: return "(tuple" + sx_list(static_cast<const PatTuple*>(p)->elems) + ")";
    case PatKind::Slice: return "(slice" + sx_list(static_cast<const PatSlice*>(p)->elems) + ")";
    case PatKind::Paren: return "(paren " + sx(static_cast<const PatParen*>(p)->pat) + ")";
    case PatKind::TupleStruct: {
      const auto* t = static_cast<const PatTupleStruct*>(p);
      return "(" + printed(t->path) + sx_list(t->elems) + ")";
    }
    case PatKind::Struct: {
      const auto* s = static_cast<const PatStruct*>(p);
      std::string fields;
      for (const auto& pair : s->fields.pairs) {
        fields += " " + std::string(pair.value.member.present() ? pair.value.member.text : pair.value.index.text);
        if (pair.value.colon.present()) fields += ":";
        // A shorthand field has a pattern as well, so `ref g` shows as `g=ref g`. A written colon
        // is kept in front of the equals sign: `h: 1..=5` shows as `h:=(..= 1 5)`.
        fields += "=" + sx(pair.value.pat);
      }
      return "(struct " + printed(s->path) + fields + (s->rest.present() ? " .." : "") + ")";
    }
    case PatKind::Reference: {
      const auto* r = static_cast<const PatReference*>(p);
      return std::string(r->mut_kw.present() ? "(&mut " : "(& ") + sx(r->pat) + ")";
    }
    case PatKind::Range: {
      const auto* r = static_cast<const PatRange*>(p);
      return "(" + std::string(r->limits.op) + " " + opt(r->start) + " " + opt(r->end) + ")";
    }
    // A literal pattern wraps an expression, so `-1` comes out as a negation inside it: `(lit (-
    // 1))`.
    case PatKind::Lit: return "(lit " + sx(static_cast<const PatLit*>(p)->expr) + ")";
    // The word `path` shows that the parser chose a path pattern. A lone name such as `A` in `A |
    // B` is not one and is written bare.
    case PatKind::Path: return "(path " + printed(*p) + ")";
    case PatKind::Type: {
      const auto* t = static_cast<const PatType*>(p);
      return "(: " + sx(t->pat) + " " + printed(*t->type) + ")";
    }
    // Patterns such as `_` and `..` have no grouping to show, so their tokens are enough.
    default: return printed(*p);
  }
}

// One source text and the exact string that sx() must produce for its tree.
struct StructureCase {
  const char* text;
  const char* tree;
};

// Context matters as well as precedence. `unsafe { a } + 1` is one sum, but at the start of a
// statement `unsafe { a } - 1` splits into a block and a negation, while `.` and `?` still
// continue the block. In a condition `S {}` is not a struct literal, so `if x == S {}` compares
// with `S` and has an empty body; parentheses bring the literal back.
const StructureCase kStructure[] = {
    {"1 + 2 * 3", "(+ 1 (* 2 3))"},
    {"1 - 2 - 3", "(- (- 1 2) 3)"},
    {"a * b / c % d", "(% (/ (* a b) c) d)"},
    {"a = b = c", "(= a (= b c))"},
    {"a += b -= c", "(+= a (-= b c))"},
    {"a..b == c", "(.. a (== b c))"},
    {"a..b || c", "(.. a (|| b c))"},
    {"x = a..b", "(= x (.. a b))"},
    {"..", "(.. - -)"},
    {"..=b + 1", "(..= - (+ b 1))"},
    {"-x.y()", "(- (.y x))"},
    {"-x.0", "(- (. x 0))"},
    {"&a as *const T", "(as (& a) * const T)"},
    {"-x as u8", "(as (- x) u8)"},
    {"a as u8 + b", "(+ (as a u8) b)"},
    {"a + b as u8", "(+ a (as b u8))"},
    {"x as u8 as u16", "(as (as x u8) u16)"},
    {"x as u8 <= y", "(<= (as x u8) y)"},
    {"x?.y", "(. (? x) y)"},
    {"!a && b || c", "(|| (&& (! a) b) c)"},
    {"a || b && c", "(|| a (&& b c))"},
    {"a & b == c", "(== (& a b) c)"},
    {"a | b ^ c & d", "(| a (^ b (& c d)))"},
    {"a << b + c", "(<< a (+ b c))"},
    {"a == b && c < d", "(&& (== a b) (< c d))"},
    {"a && &b", "(&& a (& b))"},
    {"a & &b", "(& a (& b))"},
    {"a - -b", "(- a (- b))"},
    {"a<-b", "(< a (- b))"},
    {"*a = b", "(= (* a) b)"},
    {"&&x", "(& (& x))"},
    {"&mut *x", "(&mut (* x))"},
    {"&raw const x.y", "(&raw const (. x y))"},
    {"&raw", "(& raw)"},
    {"*x.0.1", "(* (. (. x 0) 1))"},
    {"x.0.1.2", "(. (. (. x 0) 1) 2)"},
    {"f(a)(b)[c]", "(index (call (call f a) b) c)"},
    {"a.b::<T>(c).await?", "(? (await (.b:: < T > a c)))"},
    {"a.b.c", "(. (. a b) c)"},
    {"<T as Tr>::f(x)", "(call < T as Tr > :: f x)"},
    {"|x| x + 1", "(closure (x) (+ x 1))"},
    {"|| a || b", "(closure () (|| a b))"},
    {"move |a, b: T| -> U { a }", "(closure move (a b:T) -> U {a})"},
    {"x = |y| y = 1", "(= x (closure (y) (= y 1)))"},
    {"return a = b", "(return (= a b))"},
    {"break 'a 1 + 2", "(break 'a (+ 1 2))"},
    {"m!(a b) + 1", "(+ m ! ( a b ) 1)"},
    {"unsafe { a } + 1", "(+ (unsafe {a}) 1)"},
    {"#[a] x + y", "(+ # [ a ] x y)"},
    {"#[a] -x", "#1 (- x)"},
    {"(a)", "(paren a)"},
    {"(a,)", "(tuple a)"},
    {"()", "(tuple)"},
    {"[1; N]", "(repeat 1 N)"},
    {"[a, b]", "(array a b)"},
    {"S { a: 1, b, ..c }", "(struct S a:1 b ..c)"},
    {"S { 0: x, .. }", "(struct S 0:x ..)"},
    {"if x == S {}", "(if (== x S) {})"},
    {"if x == (S {}) {}", "(if (== x (paren (struct S))) {})"},
    {"match S { _ => S {} }", "(match S (_ => (struct S)))"},
    {"while S {}", "(while S {})"},
    {"for i in 0.. {}", "(for i (.. 0 -) {})"},
    {"if a { b } else if c { d } else { e }", "(if a {b} (if c {d} {e}))"},
    {"if let Some(x) = y && z {}", "(if (&& (let (Some x) y) z) {})"},
    {"if let A | B = x || y {}", "(if (|| (let (or A B) x) y) {})"},
    {"match x { A | B if c => 1, _ => {} }", "(match x ((or A B) if c => 1) (_ => {}))"},
    {"match x { _ => {} - 1 => 2 }", "(match x (_ => {}) ((lit (- 1)) => 2))"},
    {"'a: loop { break 'a 1 }", "(loop 'a {(break 'a 1)})"},
    {"{ if a {} *b = c; }", "{(if a {}) (= (* b) c);}"},
    {"{ unsafe { a } - 1 }", "{(unsafe {a}) (- 1)}"},
    {"{ match x {}.len() }", "{(.len (match x))}"},
    {"{ loop {}? }", "{(? (loop {}))}"},
    {"{ m!{} m!() }", "{m ! {} m ! ()}"},
    {"{ m!() + 1 }", "{(+ m ! () 1)}"},
    {"{ let x: u8 = 1; let Some(y) = z else { return }; ; x }",
     "{(let (: x u8) 1) (let (Some y) z else {(return)}) ; x}"},
    {"{ fn f() {} struct S<T>(T); impl A<{ 1 }> for B {} use a::{b, c}; const C: u8 = { 2 }; x }",
     "{item item item item item x}"},
    {"{ union.x; union U { a: u8 } static || 1; static S: u8 = 1; }", "{(. union x); item (closure () 1); item}"},
    {"match x { ref mut a @ Some(_) => 1 }", "(match x (ref mut a @ (Some _) => 1))"},
    {"match x { &(b, ..) | &mut [c, d @ .., e] => 2 }",
     "(match x ((or (& (tuple b ..)) (&mut (slice c d @ .. e))) => 2))"},
    {"match x { P::Q { f, ref g, h: 1..=5, .. } => 4 }",
     "(match x ((struct P :: Q f=f g=ref g h:=(..= 1 5) ..) => 4))"},
    {"match x { -1 | 2..=3 | 'a'..='z' | ..=0 | 5.. | X..=Y::Z => 5 }",
     "(match x ((or (lit (- 1)) (..= 2 3) (..= 'a' 'z') (..= - 0) (.. 5 -) (..= X Y :: Z)) => 5))"},
    {"match x { (x) | (x,) | S(..) | <T>::C => 6 }",
     "(match x ((or (paren x) (tuple x) (S ..) (path < T > :: C)) => 6))"},
};

TEST(ExprStructure, GroupsByPrecedenceAndContext) {
  for (const StructureCase& c : kStructure) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message() << " at " << parsed.where();
    // The whole string is compared, so one operand under the wrong operator is enough to fail.
    EXPECT_EQ(sx(parsed.expr), c.tree);
  }
}

TEST(ExprStructure, InvisibleGroupsKeepTheirGrouping) {
  // The parentheses are turned into invisible groups before parsing. Were they simply dropped, `a
  // + b * 2` would multiply only `b`; the expected tree keeps the whole sum as the left operand.
  const StructureCase cases[] = {
      {"(a + b) * 2", "(* <none> a + b </none> 2)"},
      {"-(x = y).z", "(- (. <none> x = y </none> z))"},
      {"match x { (A | B) => 1 }", "(match x ((paren (or A B)) => 1))"},
  };
  for (const StructureCase& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed parsed(c.text, true);
    ASSERT_NE(parsed.expr, nullptr) << parsed.message() << " at " << parsed.where();
    EXPECT_EQ(sx(parsed.expr), c.tree);
    TokenStream out;
    print(*parsed.expr, out);
    // The invisible groups must also be printed again, or the printed stream would lose trees and,
    // with them, the grouping.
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

// When a required token is missing because the input has ended, the message starts with
// "unexpected end of input"; when another token stands in its place, it names only what was
// expected and points at that token. For chained comparisons the position is the second operator,
// as in `a == b == c` at 1:7.
const ErrorCase kErrors[] = {
    {"1 +", "unexpected end of input, expected expression", "call"},
    {"(1 +)", "unexpected end of input, expected expression", "1:4"},
    {"a == b == c", "comparison operators cannot be chained", "1:7"},
    {"a < b > c", "comparison operators cannot be chained", "1:6"},
    {"a..b..c", "unexpected token", "1:4"},
    {"match x { A B }", "expected `=>`", "1:12"},
    {"match x { A => 1 B => 2 }", "expected `,`", "1:17"},
    {"match x { => 1 }", "expected pattern", "1:10"},
    {"match x { S { a: } => 1 }", "unexpected end of input, expected pattern", "1:17"},
    {"match x { -a => 1 }", "expected literal", "1:11"},
    {"f(1 2)", "expected `,`", "1:4"},
    {"x.", "unexpected end of input, expected identifier or tuple index", "call"},
    {"x.1e5", "expected identifier or tuple index", "1:2"},
    {"x.foo::<u8>", "unexpected end of input, expected `(`", "call"},
    {"if x {} else y", "expected `{` or `if`", "1:13"},
    {"if x", "unexpected end of input, expected `{`", "call"},
    {"|x| -> u8 x", "expected `{`", "1:10"},
    {"|x", "unexpected end of input, expected `,` or `|`", "call"},
    {"{ let x = 1 }", "unexpected end of input, expected `;`", "1:12"},
    {"{ a b }", "expected `;`", "1:4"},
    {"{ fn f() }", "unexpected end of input, expected `{` or `;`", "1:9"},
    {"{ use a::{b} }", "unexpected end of input, expected `;`", "1:13"},
    {"for x y {}", "expected `in`", "1:6"},
    {"x as", "unexpected end of input, expected type", "call"},
    {"'a: x", "expected `loop`, `while`, `for` or block after a label", "1:4"},
    {"S { 0 }", "unexpected end of input, expected `:`", "1:6"},
    {"S { a: 1 b }", "expected `,`", "1:9"},
    {"[1; ]", "unexpected end of input, expected expression", "1:4"},
    {"unsafe x", "expected `{`", "1:7"},
    {"&raw const", "unexpected end of input, expected expression", "call"},
    {"while let = x {}", "expected pattern", "1:10"},
    {"if let x == y {}", "expected `=`", "1:9"},
    {"{\n  let a = 1;\n  a +\n}", "unexpected end of input, expected expression", "4:0"},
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

// Deep nesting is refused, so no tree is built that the printer or a
// traversal could not walk.
TEST(ExprErrors, DeepNestingIsRefused) {
  // Far above the limit of 512, so a construct that escaped the depth count would recurse about
  // 100,000 levels.
  constexpr int n = 100000;
  // Some of these nest through groups. Others, such as prefix operators, assignments, closures,
  // `else if` and `return`, get deep without any delimiter, so counting groups alone would not
  // stop them. Every one must run into the same limit.
  const std::string cases[] = {
      repeat("(", n) + "x" + repeat(")", n),
      "1 + (" + repeat("1 + (", n) + "1" + repeat(")", n + 1),
      "a" + repeat(".f(a", n) + repeat(")", n),
      repeat("-", n) + "x",
      repeat("&", n) + "x",
      repeat("x = ", n) + "1",
      repeat("|x| ", n) + "x",
      repeat("{", n) + repeat("}", n),
      repeat("[", n) + repeat("]", n),
      "if a {}" + repeat(" else if a {}", n),
      "match x { " + repeat("&", n) + "y => 1 }",
      "match x { " + repeat("(", n) + "y" + repeat(")", n) + " => 1 }",
      repeat("return ", n),
  };
  for (const std::string& text : cases) {
    // Only the first 40 characters are traced, since the full texts run to hundreds of thousands.
    SCOPED_TRACE(text.substr(0, 40));
    Parsed parsed(text);
    EXPECT_EQ(parsed.expr, nullptr);
    EXPECT_EQ(parsed.message(), "nesting too deep: the item nests more than 512 levels");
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

// Macro contents are plain tokens, so the `'i` in `m!(&'i Z)` is neither seen nor replaced. `T::N
// + S { a: P::Q }` records nothing because all its paths belong to expressions. In `<Q as
// Tr<'h>>::f()` the trait is not recorded as a type, yet the lifetime in its arguments is reached.
const ReachCase kReach[] = {
    {"'a: loop { break 'a }", " 'a 'a", "'z : loop { break 'z }"},
    {"'a: while x { continue 'a; }", " 'a 'a", "'z : while x { continue 'z ; }"},
    {"'b: {}", " 'b", "'z : {}"},
    {"x as &'c T", " 'c T:T", "x as & 'z T"},
    {"f::<'d, U>()", " 'd T:U", "f :: < 'z , U > ()"},
    {"x.m::<'e, V>()", " 'e T:V", "x . m :: < 'z , V > ()"},
    {"for<'f> |x: &'f W| -> X { x }", " 'f 'f T:W T:X", "for < 'z > | x : & 'z W | -> X { x }"},
    {"{ let y: Y<'g> = 1; y }", " T:Y < 'g > 'g", "{ let y : Y < 'z > = 1 ; y }"},
    {"<Q as Tr<'h>>::f()", " T:Q 'h", "< Q as Tr < 'z > > :: f ()"},
    {"T::N + S { a: P::Q }", "", "T :: N + S { a : P :: Q }"},
    {"match v { P::R(..) if w as R => 1 }", " T:R", "match v { P :: R ( .. ) if w as R => 1 }"},
    {"m!(&'i Z) + [0; 1]", "", "m ! ( & 'i Z ) + [ 0 ; 1 ]"},
    {"|| async move { x.await }", "", "|| async move { x . await }"},
    {"x.m::<'a>()[y as &'b T] as &'c U + z as V", " 'a 'b T:T 'c T:U T:V",
     "x . m :: < 'z > () [ y as & 'z T ] as & 'z U + z as V"},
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

// Left-deep chains are one level of nesting however long they are: each
// shape at 100,000 links parses, prints back its tokens with their spans,
// and is visited and folded whole, with every link reaching the hooks.
TEST(ExprChains, LongChainsParsePrintVisitAndFold) {
  // Long enough that one recursive call for each link would need 100,000 nested calls.
  constexpr int n = 100000;
  struct Shape {
    const char* name;
    std::string text;
    int lifetimes;   // lifetimes in the text, each replaced by the fold
    int links;       // chain links: binary, cast and postfix nodes
    size_t printed;  // trees printed: those lexed, or more where a float literal splits
  };
  // The last number is 0 where the printed trees must equal the lexed ones. `.0.1` is lexed as a
  // dot and a float but printed as four trees, which gives 1 + 4n with the `x`. With pending dots
  // there are n + 1 indices, each printed with a dot: 1 + 2(n + 1) = 3 + 2n. One repetition of
  // "every kind" holds a field, method call, index, `?`, await, cast and sum, hence 7n links.
  const Shape shapes[] = {
      {"sum", "1" + repeat(" + 1", n), 0, n, 0},
      {"mixed precedence", "a" + repeat(" * b - c << d", n), 0, 3 * n, 0},
      {"comparison of sums", "1" + repeat(" + 1", n) + " < 2" + repeat(" - 1", n), 0, 2 * n + 1, 0},
      {"fields", "a" + repeat(".b", n), 0, n, 0},
      {"method calls", "a" + repeat(".m::<'x>(y)", n), n, n, 0},
      {"calls", "f" + repeat("()", n), 0, n, 0},
      {"indexing", "a" + repeat("[i]", n), 0, n, 0},
      {"question marks", "a" + repeat("?", n), 0, n, 0},
      {"casts", "x" + repeat(" as &'x T", n), n, n, 0},
      {"awaits", "x" + repeat(".await", n), 0, n, 0},
      {"tuple indices", "x" + repeat(".0.1", n), 0, 2 * n, 1 + 4 * n},
      {"tuple indices with pending dots", "x." + repeat("0. ", n) + "0", 0, n + 1, 3 + 2 * n},
      {"every kind", "a" + repeat(".b.c()[0]?.await as &'x T + 1", n), n, 7 * n, 0},
      {"statement", "{ x" + repeat(".f()", n) + "; }", 0, n, 0},
      {"array length", "[0u8; 1" + repeat(" + 1", n) + "]", 0, n, 0},
  };
  class Counter : public Visit {
   public:
    int links = 0;
    int lifetimes = 0;
    void visit_expr(const Expr& node) override {
      switch (node.kind) {
        // These are the kinds that form chains by holding their left operand or receiver. Paths,
        // literals and groups are left out, so the total can be worked out from the text.
        case ExprKind::Binary: case ExprKind::Cast: case ExprKind::Await: case ExprKind::Call:
        case ExprKind::Field: case ExprKind::Index: case ExprKind::MethodCall: case ExprKind::Try:
          ++links;
          break;
        default:
          break;
      }
      // The base call moves on to the children, so the count covers the whole tree. If a traversal
      // handled a chain in one go without calling this hook for the inner links, the total would
      // fall short.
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
    if (shape.printed == 0) {
      // first_difference gives one number, so a mismatch yields a single failure and not one for
      // each of several hundred thousand tokens.
      EXPECT_EQ(first_difference(out.slice(), parsed.tokens.slice()), -1);
    } else {
      // Where floats are split, the printed stream cannot match the lexed one tree for tree, so
      // only its size is checked.
      EXPECT_EQ(out.size(), shape.printed);
    }

    Counter counter;
    counter.visit_expr(*parsed.expr);
    // Each shape gets a fresh counter, so the totals belong to this text alone.
    EXPECT_EQ(counter.links, shape.links);
    EXPECT_EQ(counter.lifetimes, shape.lifetimes);

    // Folding comes after printing and visiting, so those two have worked on the tree as it was
    // parsed.
    ReplaceLifetimes fold(parsed.arena);
    const std::string folded = printed(*fold.fold_expr(*parsed.expr));
    size_t replaced = 0;
    // The search resumes one character past the previous match, so each occurrence counts once.
    for (size_t at = folded.find("'z"); at != std::string::npos; at = folded.find("'z", at + 1)) ++replaced;
    EXPECT_EQ(replaced, static_cast<size_t>(shape.lifetimes));
    // The count above shows that enough `'z` were written, and this shows that no original `'x`
    // was left. For shapes without lifetimes the expected count is 0.
    EXPECT_EQ(folded.find("'x"), std::string::npos);
  }
}

}  // namespace
}  // namespace tether
