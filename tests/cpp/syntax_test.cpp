// The syntax kit's item, generics, type and path families: golden files
// (NAME.rs parsed and printed must give back the lexed tokens, spacing
// excepted, and read as the golden text NAME.out, which holds the printed
// spacing; fail_NAME.rs must fail, its compile error as NAME.out), parser
// messages with their positions, the nesting limit, printing rules, and the
// reach of the read-only and rewriting traversals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_tables.h"
#include "syntax/fold.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "syntax/visit.h"
#include "test_support.h"
#include "traversal_agreement.h"
#include "source/lexer.h"
#include "util/utf8.h"

namespace tether {
namespace {

using testing::Lexed;
using testing::position;
using testing::Source;
using testing::spaced_text;

// The text of `source` as the lexer reads it, rendered like printed tokens.
std::string normalized(const std::string& source) { return spaced_text(Source(source).tokens.slice()); }

// Empty when `printed` holds the same trees as `lexed` (kind, text, raw
// flag, character, delimiter, nesting and every span; spacing excepted),
// else a description of the first difference.
std::string compare_trees(TokenSlice printed, TokenSlice lexed, const SourceMap& spans) {
  // Compares the part both slices share first, so a dropped or extra token is reported at the tree
  // where the two begin to differ, and the sizes are looked at only when that whole part agrees.
  const uint32_t n = std::min(printed.size, lexed.size);
  for (uint32_t i = 0; i < n; ++i) {
    const TokenTree& p = printed[i];
    const TokenTree& l = lexed[i];
    // The slices are flat: a group is followed by the trees inside it, and `descendants` counts
    // those. Comparing the count is what checks nesting: `(a) b` and `(a b)` hold the same trees
    // in the same order, but their groups have 1 and 2 descendants.
    const bool same = p.kind == l.kind && p.text == l.text && p.raw == l.raw && p.punct == l.punct &&
                      p.delimiter == l.delimiter && p.descendants == l.descendants && p.span == l.span &&
                      p.open == l.open && p.close == l.close && p.literal_kind == l.literal_kind;
    if (!same) {
      // A slice of 1 + descendants trees shows a group together with its contents. The position
      // comes from the lexed tree, whose span is known to belong to this source.
      return "tree " + std::to_string(i) + " at " + position(l.span, spans) + ": printed `" +
             spaced_text({&p, 1 + p.descendants}) + "`, lexed `" + spaced_text({&l, 1 + l.descendants}) + "`";
    }
  }
  // Reached when one slice is a prefix of the other, for example when the printer left out a final
  // `;`.
  if (printed.size != lexed.size)
    return "printed " + std::to_string(printed.size) + " trees, lexed " + std::to_string(lexed.size);
  return {};
}

// compare_trees for a node printed back against the tokens it came from.
template <class Node>
std::string reprint_difference(const Node& node, const Lexed& lexed) {
  // Spans are compared too, so `node` must have been parsed from the tokens of this very `lexed`;
  // the same text lexed differently, say with other spacing, would give a difference.
  TokenStream out;
  print(node, out);
  return compare_trees(out.slice(), lexed.tokens.slice(), lexed.spans);
}

// The byte offset of a position (column counted in characters) in `text`.
size_t offset_of(std::string_view text, SourcePos pos) {
  // Lines count from 1 and columns from 0. In "ab\ncd" the position 2:1 first moves past the
  // newline to offset 3, then one character on to 4, the `d`.
  size_t at = 0;
  for (uint32_t line = 1; line < pos.line && at < text.size(); ++line) at = text.find('\n', at) + 1;
  for (uint32_t column = 0; column < pos.column && at < text.size(); ++column) {
    // One step takes the first byte of a character and then its UTF-8 continuation bytes, so a
    // two-byte `é` advances the offset by 2 but the column by 1.
    do ++at;
    while (at < text.size() && utf8::is_continuation(text[at]));
  }
  // misplaced_token passes the result to substr, which throws for a start beyond the end; the end
  // itself is allowed and gives an empty view.
  return std::min(at, text.size());
}

// What the source holds at a token's position: its own text, or for the
// tokens a doc comment becomes, the comment.
bool holds_own_text(std::string_view at, const TokenTree& tree) {
  // Tested before the kind, because a doc comment turns into tokens of several kinds (`#`, a
  // group, `doc`, `=`, a literal), and the text of most of them does not stand in the comment.
  if (at.starts_with("//") || at.starts_with("/*")) return true;
  switch (tree.kind) {
    case TokenKind::Ident:
      // The identifier of a lifetime may be positioned at its quote, while its text has none, so
      // the quote is skipped. The raw prefix is skipped next, in source order: for `r#type` the
      // text is `type` and `raw` is set.
      if (at.starts_with('\'')) at.remove_prefix(1);
      if (tree.raw && at.starts_with("r#")) at.remove_prefix(2);
      // A prefix test is used because `at` runs on to the end of the source, not to the end of the
      // token.
      return at.starts_with(tree.text);
    case TokenKind::Literal: return at.starts_with(tree.text);
    case TokenKind::Punct: return at.starts_with(tree.punct);
    case TokenKind::Group:
      // An invisible group has no character in the source, so it cannot match. That test stands
      // first so that the value of None is not used as an index; the other delimiters index the
      // string, which ties its order to the enum's.
      return tree.delimiter != Delimiter::None && at.starts_with("([{"[static_cast<int>(tree.delimiter)]);
  }
  return false;
}

// Empty when every token of `printed` starts where the source holds its
// text, else the first that does not.
std::string misplaced_token(TokenSlice printed, const Lexed& lexed) {
  // Complements compare_trees: that one shows that printed and lexed spans are equal, this one
  // that those spans point at the right place in the text. A span without a range in the map
  // counts as misplaced.
  for (const TokenTree& tree : printed) {
    const SourceRange* range = lexed.spans.find(tree.span);
    if (range != nullptr &&
        holds_own_text(std::string_view(lexed.text).substr(offset_of(lexed.text, range->start)), tree))
      continue;
    return "`" + spaced_text({&tree, 1}) + "` at " + position(tree.span, lexed.spans);
  }
  return {};
}

// ------------------------------------------------------------ golden files --

TEST(SyntaxGolden, PrintsEveryInputBack) {
  // A failed ASSERT leaves the whole test, so the inputs after it are not run; the EXPECT checks
  // further down let the loop go on.
  for (const auto& input : testing::golden_inputs("syntax")) {
    const std::string name = input.stem().string();
    SCOPED_TRACE(name);
    Lexed lexed(testing::read_file(input));
    ASSERT_TRUE(lexed.ok) << position(lexed.error.pos) << ": " << lexed.error.message;
    Arena arena;
    Error error;
    DeriveInput* item = parse_derive_input(lexed.tokens.slice(), arena, error);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // `fail_x` matches, `x_fail_` does not.
    const bool expect_failure = name.rfind("fail_", 0) == 0;
    TokenStream out;
    if (expect_failure) {
      ASSERT_EQ(item, nullptr) << "expected a parse error";
      // The error is turned into tokens in the same stream that a printed item would fill, so both
      // outcomes share the golden comparison below.
      append_compile_error(error, arena, out);
    } else {
      ASSERT_NE(item, nullptr) << error.messages[0].text << " at " << position(error.messages[0].start, lexed.spans);
      print(*item, out);
      EXPECT_EQ(compare_trees(out.slice(), lexed.tokens.slice(), lexed.spans), "");
      EXPECT_EQ(misplaced_token(out.slice(), lexed), "");
    }
    // Every span of a printed item is the lexed one, checked above; the
    // golden text shows the printer's spacing.
    const auto marks = expect_failure ? testing::SpanMarks::InputSpans : testing::SpanMarks::None;
    testing::expect_golden(input, testing::golden_text(out.slice(), lexed.spans, marks));
  }
}

// Item shapes that the golden files do not hold; each prints back as lexed.
const char* const kRoundTripItems[] = {
    "struct Unit;",
    "struct Unit<T> where T: Copy;",
    "struct Tuple<T>(T) where T: Copy, ;",
    "struct Empty {}",
    "struct EmptyTuple();",
    "struct union { union: u8 }",
    "union r#Raw<'a> { r#type: &'a u8 }",
    "pub(crate) enum E<#[a] 'a: 'a, #[b] T: ?Sized, #[c] const N: u8 = { 1 }> { A = N as isize }",
    "struct S(crate::A, pub (A), pub(crate) ::b, pub(in self::m) [u8; 1]);",
    "struct S { unsafe f: u8, r#unsafe: u8 }",
    "struct S<'a, T: Trait<'a, A, Out = B>>(T) where for<'b> T: Fn(&'b A) -> &'b B + 'a;",
    "struct S(Box<dyn ~const Tr + async Fn() + ?Sized>, Box<dyn const Tr>);",
    "struct S(Box<(Tr) + (for<'b> Fn(&'b u8)) + ('a)>, Box<'a + Tr>);",
    "struct S(Box<Trait +>, impl Tr + 'a + use<'a, T, Self>);",
    "struct S(<Self as Tr>::A, <[u8]>::B, self::A, super::B, Self, ::C);",
    "struct S(extern \"C\" fn(#[a] ...), fn(u8, _: u8, named: u8,) -> (), unsafe fn(x: ...,));",
    "struct S(Option<<T as It<>>::Item>, A<B<C<D>>>, A<B<C<D> >>);",
    "struct S<T = u8, const N: usize = 3, const M: usize = N, const B: bool = false>;",
    "struct S<T: Tr<'a + Send>, U: Tr<A<B> = C, D<'a>: E, F<'a> = 1>>;",
};
// The initialiser calls the registration while the program starts, before the tests run. The
// variable exists just to have that call made and is not read, hence the attribute.
[[maybe_unused]] const bool kRoundTripItemsRegistered =
    testing::register_case_table("item round trip", testing::CaseForm::Item, kRoundTripItems);

// Parses and prints each item and expects the same trees and spans back. An item that does not
// parse ends the test at once, since there is no node to print.
TEST(SyntaxPrint, ItemsRoundTrip) {
  for (const char* item : kRoundTripItems) {
    SCOPED_TRACE(item);
    Source source(item);
    const DeriveInput* input = source.item();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(reprint_difference(*input, source), "");
  }
}

// Over the items above and the golden inputs, the traversals and parameter
// detection reach the same lifetimes and type paths.
TEST(SyntaxTraversals, VisitFoldAndDetectionAgree) {
  // Holds owned strings because the golden inputs are read from disk and their text must outlive
  // the loop that collects it.
  std::vector<std::string> items(std::begin(kRoundTripItems), std::end(kRoundTripItems));
  for (const auto& input : testing::golden_inputs("syntax")) {
    // Inputs named `fail_` are left out: they have no parsed item, and the ASSERT_NE below would
    // stop the test at the first one.
    if (input.stem().string().rfind("fail_", 0) != 0) items.push_back(testing::read_file(input));
  }
  for (const std::string& item : items) {
    SCOPED_TRACE(item);
    Source source(item);
    const DeriveInput* input = source.item();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(testing::traversal_disagreement(*input, source), "");
  }
}

// Where printing does not give back the input: an empty bound list drops
// its colon, lifetimes go first with a `,` inserted after the last of them.
TEST(SyntaxPrint, NormalisedForms) {
  struct Case {
    const char* item;
    const char* printed;
  };
  // In `Foo<T, 'a, U, 'b>` the last lifetime `'b` has no comma of its own, so one is inserted
  // before `T`; `T` and `U` keep theirs, which leaves `U,` with a trailing comma. `Foo<'a, T>`
  // already has the comma after its last lifetime, and in `Foo<'a>` nothing follows that would
  // need one.
  const Case cases[] = {
      {"struct S<T:>(T);", "struct S<T>(T);"},
      {"struct S<T: = u8>(T);", "struct S<T = u8>(T);"},
      {"struct S<T, 'a>(T);", "struct S<'a, T,>(T);"},
      {"struct S<T, 'a,>(T);", "struct S<'a, T,>(T);"},
      {"struct S(Foo<T, 'a, U, 'b>);", "struct S(Foo<'a, 'b, T, U,>);"},
      {"struct S(Foo<'a, T>);", "struct S(Foo<'a, T>);"},
      {"struct S(Foo<'a>);", "struct S(Foo<'a>);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Source source(c.item);
    const DeriveInput* input = source.item();
    ASSERT_NE(input, nullptr);
    TokenStream out;
    print(*input, out);
    // Rendered text is compared instead of trees with spans, because the expected form is a
    // separate source with positions of its own.
    EXPECT_EQ(spaced_text(out.slice()), normalized(c.printed));
  }
}

// An invisible group around a type, as macro_rules hands over `$t:ty`:
// here the parenthesis of lexed text turned into such a group.
TEST(SyntaxPrint, InvisibleGroupStaysAGroup) {
  Source source("Vec<(u8)>");
  ASSERT_TRUE(source.ok);
  // Must happen before the type is parsed below, since the parser reads these tokens. The later
  // comparison uses the same changed tokens, so it expects an invisible group in the printed
  // output as well.
  for (TokenTree& tree : source.tokens.trees)
    if (tree.kind == TokenKind::Group) tree.delimiter = Delimiter::None;
  const Type* type = source.type();
  ASSERT_NE(type, nullptr);
  // Walks down from the path `Vec` through its angle-bracketed arguments to the first one,
  // checking each node's kind before it is used.
  const auto* path = node_as<TypePath>(type);
  ASSERT_NE(path, nullptr);
  const auto* args = node_as<AngleBracketedArgs>(path->path.segments[0].args);
  ASSERT_NE(args, nullptr);
  const auto* arg = node_as<TypeArg>(args->args[0]);
  ASSERT_NE(arg, nullptr);
  EXPECT_EQ(arg->type->kind, TypeKind::Group);
  // compare_trees looks at the delimiter and the opening and closing spans, so the printer has to
  // give back the group itself and not merely its contents `u8`.
  EXPECT_EQ(reprint_difference(*type, source), "");
}

// ------------------------------------------------------------------ errors --

struct ErrorCase {
  const char* source;
  const char* message;
  const char* at;  // line:column of the error's span, or "call"
};

// Runs each source through `parse`, which returns true on success, so item and predicate tables
// share one loop. The source must lex, which makes the error the parser's own, and exactly one
// message is required before its text and start position are compared.
void expect_errors(const ErrorCase* begin, const ErrorCase* end, bool (*parse)(TokenSlice, Arena&, Error&)) {
  for (const ErrorCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->source);
    Lexed lexed(c->source);
    ASSERT_TRUE(lexed.ok) << lexed.error.message;
    Arena arena;
    Error error;
    ASSERT_FALSE(parse(lexed.tokens.slice(), arena, error));
    ASSERT_EQ(error.messages.size(), 1u);
    EXPECT_EQ(error.messages[0].text, c->message);
    EXPECT_EQ(position(error.messages[0].start, lexed.spans), c->at);
  }
}

// Reduces the parser's node pointer to the success flag that expect_errors takes; the node stays
// in the caller's arena.
bool parses_item(TokenSlice tokens, Arena& arena, Error& error) {
  return parse_derive_input(tokens, arena, error) != nullptr;
}

TEST(SyntaxErrors, ItemMessagesAndPositions) {
  // Input that runs out inside a group is reported at the closing delimiter: in `struct S { a: }`
  // that is the `}` at 1:14. At the top level there is no such token, so the position is the call
  // site, as for a lone `struct`. Other errors point at the first token that does not fit.
  const ErrorCase cases[] = {
      {"fn f() {}", "expected one of: `struct`, `enum`, `union`", "1:0"},
      {"#[a] pub(crate) trait T {}", "expected one of: `struct`, `enum`, `union`", "1:16"},
      {"pub {}", "expected one of: `struct`, `enum`, `union`", "1:4"},
      {"union {}", "expected one of: `struct`, `enum`, `union`", "1:0"},
      {"#![inner] struct S;", "expected one of: `struct`, `enum`, `union`", "1:0"},
      {"", "unexpected end of input, expected one of: `struct`, `enum`, `union`", "call"},
      {"/// doc\npub", "unexpected end of input, expected one of: `struct`, `enum`, `union`", "call"},
      {"struct S; struct T;", "unexpected token", "1:10"},
      {"struct S {} ;", "unexpected token", "1:12"},
      {"struct", "unexpected end of input, expected identifier", "call"},
      {"struct _;", "expected identifier", "1:7"},
      {"struct S [u8];", "expected one of: `where`, `(`, `{`, `;`", "1:9"},
      {"struct S where T: X [u8];", "expected `{` or `;`", "1:20"},
      {"struct S<T>(T) where T: Copy", "unexpected end of input, expected `;`", "call"},
      {"struct S<T U>;", "expected `>`", "1:11"},
      {"struct S<1>;", "expected generic parameter", "1:9"},
      {"struct S<'a: 'b 'c>;", "expected `>`", "1:16"},
      {"struct S<const N>;", "expected `:`", "1:16"},
      {"struct S<T: Tr<>;", "expected `>`", "1:16"},
      {"struct S { a: u8 b: u8 }", "expected `,`", "1:17"},
      {"struct S { a: }", "unexpected end of input, expected type", "1:14"},
      {"struct S { 3: u8 }", "expected identifier", "1:11"},
      {"struct S { a u8 }", "expected `:`", "1:13"},
      {"struct S(Vec<u8);", "unexpected end of input, expected `>`", "1:15"},
      {"struct S(*u8);", "expected `const` or `mut`", "1:10"},
      {"struct S(&dyn A + B);", "expected `,`", "1:16"},
      {"struct S(<T as Tr>);", "unexpected end of input, expected `::`", "1:18"},
      {"struct S(<T as Tr>::);", "unexpected end of input, expected identifier", "1:20"},
      {"struct S([u8, 3]);", "expected `;`", "1:12"},
      {"struct S((u8 u16));", "expected `,`", "1:13"},
      {"struct S(m!);", "unexpected end of input, expected `(`, `[` or `{`", "1:11"},
      {"struct S(impl);", "unexpected end of input, expected trait bound", "1:13"},
      {"struct S(dyn 3);", "expected trait bound", "1:13"},
      {"struct S(for<'a> dyn(&'a u8));", "`for<...>` goes after `dyn`, not before it", "1:17"},
      {"struct S(for<'a> dyn Fn(&'a u8));", "`for<...>` goes after `dyn`, not before it", "1:17"},
      {"struct S(fn(..., u8));", "unexpected token", "1:17"},
      {"struct S(extern \"C\" u8);", "expected `fn`", "1:20"},
      {"struct S(Box<dyn Tr<Item = >>);", "expected type", "1:27"},
      {"struct S(u8 = 3);", "expected `,`", "1:12"},
      {"enum E { A B }", "expected `,`", "1:11"},
      {"enum E;", "expected `{`", "1:6"},
      {"union U;", "expected `{`", "1:7"},
      {"union U(u8);", "expected `{`", "1:7"},
      {"#[a b] struct S;", "unexpected token", "1:4"},
      {"#[] struct S;", "unexpected end of input, expected identifier", "1:2"},
      {"#[a =] struct S;", "unexpected end of input, expected expression", "1:5"},
      {"struct S(pub(crate) pub u8);", "expected type", "1:20"},
      {"struct S<T: for<'a> >;", "expected trait bound", "1:20"},
      {"struct S<T: ~Tr>;", "expected `const`", "1:13"},
  };
  expect_errors(std::begin(cases), std::end(cases), parses_item);
}

bool parses_predicate(TokenSlice tokens, Arena& arena, Error& error) {
  return parse_where_predicate(tokens, arena, error) != nullptr;
}

TEST(SyntaxErrors, PredicateMessagesAndPositions) {
  // A predicate has to use up its tokens: the comma in `T: 'static,` is refused at 1:10, although
  // it would separate predicates in a where clause.
  const ErrorCase cases[] = {
      {"T: 'static,", "unexpected token", "1:10"},
      {"T 'static", "expected `:`", "1:2"},
      {"'a 'b", "expected `:`", "1:3"},
      {"", "unexpected end of input, expected type", "call"},
  };
  expect_errors(std::begin(cases), std::end(cases), parses_predicate);
}

TEST(SyntaxPredicate, ParsesOnePredicate) {
  struct Case {
    const char* source;
    WherePredicateKind kind;
  };
  // What stands before the colon decides the kind: a lifetime there gives Lifetime, and a type
  // gives Type even when the bounds are lifetimes. `Vec<T>:` keeps its colon with no bounds after
  // it, unlike a type parameter, which loses it.
  const Case cases[] = {
      {"T: 'static", WherePredicateKind::Type},
      {"for<'b> F: Fn(&'b u8) + Send", WherePredicateKind::Type},
      {"'a: 'b + 'c", WherePredicateKind::Lifetime},
      {"Vec<T>:", WherePredicateKind::Type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Source source(c.source);
    const WherePredicate* predicate = source.predicate();
    ASSERT_NE(predicate, nullptr);
    EXPECT_EQ(predicate->kind, c.kind);
    EXPECT_EQ(reprint_difference(*predicate, source), "");
  }
}

// Inputs nested far beyond the limit are refused with an error, not a
// stack overflow: through groups, argument lists and reference chains.
TEST(SyntaxNesting, DeepInputIsRefused) {
  // Nearly two hundred times the limit of 512, so a parser that recursed without counting would go
  // this deep in each of the shapes below.
  constexpr size_t kDepth = 100000;
  auto repeat = [](std::string_view text, size_t n) {
    std::string out;
    out.reserve(text.size() * n);
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
  };
  // The shapes recurse through different constructs: parenthesised groups, type arguments,
  // references, bounds on associated items, and the parameter list of `for<...>`. Each has to
  // count towards the limit, since one uncounted route would recurse to the full depth.
  const std::string sources[] = {
      "struct S(" + repeat("(", kDepth) + "u8" + repeat(")", kDepth) + ");",
      "struct S(" + repeat("Vec<", kDepth) + "u8" + repeat(">", kDepth) + ");",
      "struct S(" + repeat("&", kDepth) + "u8);",
      "struct S<T: " + repeat("Tr<A: ", kDepth) + "B" + repeat(">", kDepth) + ">;",
      "struct S<T: " + repeat("for<U: ", kDepth) + "B" + repeat(">", kDepth) + ">;",
  };
  for (const std::string& source : sources) {
    // Only the start is traced, as the sources run to hundreds of thousands of characters.
    SCOPED_TRACE(source.substr(0, 24));
    Lexed lexed(source);
    // The lexer itself has to cope with this depth; the limit under test is the parser's.
    ASSERT_TRUE(lexed.ok) << lexed.error.message;
    Arena arena;
    Error error;
    EXPECT_EQ(parse_derive_input(lexed.tokens.slice(), arena, error), nullptr);
    // A single message is expected even though the failure passes back through hundreds of open
    // levels: none of them may add its own.
    ASSERT_EQ(error.messages.size(), 1u);
    EXPECT_EQ(error.messages[0].text, "nesting too deep: the item nests more than 512 levels");
  }
}

// -------------------------------------------------------------- traversals --

std::string path_name(const Path& path) {
  // Generic arguments are left out because the visitor meets them separately. The path after a
  // qualified self counts as having a leading colon, so `<T as Trait>::Assoc` reads `::Assoc` and
  // its trait is recorded as a path of its own.
  std::string out = path.leading_colon.present() ? "::" : "";
  for (uint32_t i = 0; i < path.segments.size(); ++i) {
    if (i > 0) out += "::";
    out += path.segments[i].ident.text;
  }
  return out;
}

// Records type paths as "type P", other paths as "path P", and lifetimes.
class Recorder : public Visit {
 public:
  std::vector<std::string> seen;

  // Records the name before descending, which puts an outer path ahead of its arguments: `Vec`
  // before `Option` before `T`. The base call does the descending; without it nothing nested would
  // be seen.
  void visit_type_path(const TypePath& node) override {
    seen.push_back("type " + path_name(node.path));
    // Type paths nest through their arguments, so the mark of the enclosing one is saved here and
    // put back after the descent.
    const Path* outer = type_path_;
    type_path_ = &node.path;
    Visit::visit_type_path(node);
    type_path_ = outer;
  }
  void visit_path(const Path& node) override {
    // Compared by address, not by name: the path of the type path being visited was recorded
    // already, while a trait path of the same name is another node and still counts.
    if (&node != type_path_) seen.push_back("path " + path_name(node));
    Visit::visit_path(node);
  }
  void visit_lifetime(const Lifetime& node) override {
    seen.push_back("'" + std::string(node.ident.text));
    Visit::visit_lifetime(node);
  }

 private:
  // The path of the type path now being visited, which visit_path must not record a second time;
  // null outside any type path.
  const Path* type_path_ = nullptr;
};

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

TEST(SyntaxVisit, MeetsTypePathsAndLifetimesInSourceOrder) {
  struct Case {
    const char* type;
    const char* seen;
  };
  // A qualified path comes before its self type, so `::Assoc` precedes `T`. Lifetimes are recorded
  // where they are declared as well as where they are used, hence `'b, 'b` for `for<'b> fn(&'b u8,
  // ...)`. Names inside `use<...>` are recorded only if they are lifetimes, and a macro's tokens
  // not at all.
  const Case cases[] = {
      {"Vec<Option<T>>", "type Vec, type Option, type T"},
      {"::std::T", "type ::std::T"},
      {"<T as Trait<'a, U>>::Assoc", "type ::Assoc, type T, path Trait, 'a, type U"},
      {"<[T]>::Assoc<V>", "type ::Assoc, type T, type V"},
      {"&'x mut *const [(A, B); 3]", "'x, type A, type B"},
      {"Box<dyn Trait<T> + Send + 'x>", "type Box, path Trait, type T, path Send, 'x"},
      {"impl Iterator<Item = &'a T> + use<'b, U>", "path Iterator, 'a, type T, 'b"},
      {"for<'b> fn(&'b u8, x: X) -> R", "'b, 'b, type u8, type X, type R"},
      {"F<Fn(A) -> B, dyn for<'c: 'd> G>", "type F, type Fn, type A, type B, 'c, 'd, path G"},
      {"Tr<Item: Bound<T> + 'e, N = 3, Gat<'f> = G>", "type Tr, path Bound, type T, 'e, 'f, type G"},
      {"m!(T, 'x)", "path m"},
      {"(T,)", "type T"},
      // an expression holds only the paths with arguments written in it; its
      // labels are tokens
      {"[u8; N]", "type u8"},
      {"[u8; T::N]", "type u8"},
      {"[u8; size_of::<T>()]", "type u8, path size_of, type T"},
      {"[u8; { 'l: loop { break 'l 1; } }]", "type u8"},
      {"A<{ N + 1 }, 3>", "type A"},
      {"A<{ <N>::M + x as X }>", "type A, type N, path ::M, type X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Source source(c.type);
    const Type* type = source.type();
    ASSERT_NE(type, nullptr);
    // `seen` only grows, so each case needs a fresh recorder.
    Recorder recorder;
    recorder.visit_type(*type);
    EXPECT_EQ(joined(recorder.seen), c.seen);
  }
}

TEST(SyntaxVisit, DeriveInputReachesGenericsFieldsAndVariants) {
  Source source(
      "enum E<'a, T: Tr<'a> = D, const N: usize = { M }> where 'a: 'b, for<'c> X<'c>: Y"
      "{ A(pub(in m) F), B { b: &'a G = H }, C = I }");
  const DeriveInput* input = source.item();
  ASSERT_NE(input, nullptr);
  Recorder recorder;
  recorder.visit_derive_input(*input);
  // The plain names `M`, `H` and `I` are absent: they stand in expressions and carry no arguments.
  // The three `'a` before the where clause's `'b` are the declaration, the argument of `Tr` and
  // the left side of `'a: 'b`.
  EXPECT_EQ(joined(recorder.seen),
            "'a, path Tr, 'a, type D, type usize, 'a, 'b, 'c, type X, 'c, path Y, "
            "path m, type F, 'a, type G");
}

// Every lifetime becomes a call-site `'static`; everything else is copied.
class StaticLifetimes : public Fold {
 public:
  using Fold::Fold;
  // The incoming lifetime is ignored, so one that is already `'static` is replaced too, and so are
  // those declared by `for<...>`. The call-site span tells a replaced lifetime from a copied one.
  Lifetime fold_lifetime(Lifetime) override {
    Lifetime out;
    make_lifetime("'static", Span::call_site(), out);
    return out;
  }
};

TEST(SyntaxFold, RebuildsEveryNodeAndReachesEveryLifetime) {
  struct Case {
    const char* type;
    const char* folded;
    int replaced;  // lifetimes that now carry the call-site span
  };
  // For `Cow<'static, str>` the text stays the same, so only the count of 1 shows that the fold
  // reached the lifetime. Elided lifetimes, loop labels and macro tokens are left as they are and
  // add nothing.
  const Case cases[] = {
      {"&'x str", "&'static str", 1},
      {"&T", "&T", 0},
      {"Cow<'static, str>", "Cow<'static, str>", 1},
      {"<&'x T as Trait<'y>>::Assoc<'z>", "<&'static T as Trait<'static>>::Assoc<'static>", 3},
      {"for<'b> fn(&'b u8) -> &'b u8", "for<'static> fn(&'static u8) -> &'static u8", 3},
      {"Box<dyn for<'b> Fn(&'b u8, &u8) + 'x>", "Box<dyn for<'static> Fn(&'static u8, &u8) + 'static>", 3},
      {"impl Sized + use<'x, T>", "impl Sized + use<'static, T>", 1},
      {"It<Item = &'x u8, A: B<'y> + 'z>", "It<Item = &'static u8, A: B<'static> + 'static>", 3},
      {"(*const &'x u8, [&'y u8], [&'z u8; 2], (&'w u8))",
       "(*const &'static u8, [&'static u8], [&'static u8; 2], (&'static u8))", 4},
      {"[u8; { 'l: loop { break 'l 1; } }]", "[u8; { 'l: loop { break 'l 1; } }]", 0},
      {"[u8; size_of::<&'x u8>()]", "[u8; size_of::<&'static u8>()]", 1},
      {"m!(&'x u8)", "m!(&'x u8)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Source source(c.type);
    const Type* type = source.type();
    ASSERT_NE(type, nullptr);

    // A deep copy has to print with the original's spans as well as its text, since
    // reprint_difference compares both.
    EXPECT_EQ(reprint_difference(*deep_copy(*type, source.arena), source), "");

    StaticLifetimes fold(source.arena);
    TokenStream folded;
    print(*fold.fold_type(*type), folded);
    EXPECT_EQ(spaced_text(folded.slice()), normalized(c.folded));
    // A lifetime is printed as a `'` token followed by its name, so counting the quotes counts
    // each lifetime once; a label's quote keeps its input span and is passed over.
    const auto call_site_lifetimes = std::count_if(folded.trees.begin(), folded.trees.end(), [](const TokenTree& t) {
      return t.is_punct('\'') && t.span.is_call_site();
    });
    EXPECT_EQ(call_site_lifetimes, c.replaced);

    // Prints the original again after the fold, which has to build new nodes in the arena and
    // leave those it read unchanged.
    EXPECT_EQ(reprint_difference(*type, source), "");
  }
}

}  // namespace
}  // namespace tether
