// The parser's internals, shared by the grammar families (items, types,
// expressions): a cursor over one level of a flat token stream, token
// primitives, error reporting and the nesting guard. Parse functions return
// nullptr / false on failure after recording the first error; callers stop
// at once and pass the failure up.
#pragma once

#include "util/string_view.h"

#include "syntax/ast.h"
#include "syntax/error.h"

namespace tether {

class Parser {
 public:
  // `end_span` is reported for "unexpected end of input": the closing
  // delimiter of the enclosing group, or the call site at the top level.
  Parser(TokenSlice tokens, Arena& arena, Error& error, Span end_span = Span::call_site());

  Arena& arena() { return arena_; }
  bool failed() const { return !error_.empty(); }

  // ---- cursor
  bool at_end() const { return pos_ >= end_; }
  // The n-th top-level tree ahead, or nullptr past the end.
  const TokenTree* peek(unsigned n = 0) const;
  uint32_t position() const { return pos_; }
  void rewind(uint32_t position) { pos_ = position; }
  // The slice from `start` up to the cursor (complete trees of this level).
  TokenSlice slice_from(uint32_t start) const;
  // Everything left at this level; the cursor moves to the end.
  TokenSlice take_rest();
  // Skips one tree, returning it as a slice.
  TokenSlice take_tree();

  // ---- punctuation: `op` is one to three characters; all but the last
  // must be joint in the input ("::" is `:` joint + `:`).
  bool peek_punct(tether::StringView op, unsigned n = 0) const;
  bool eat_punct(tether::StringView op, Punct& out);
  bool eat_punct(tether::StringView op);
  bool expect_punct(tether::StringView op, Punct& out);  // fails with "expected `op`"

  // ---- identifiers and keywords (keywords are identifiers by text)
  bool peek_ident(unsigned n = 0) const;  // any identifier
  bool peek_keyword(tether::StringView kw, unsigned n = 0) const;
  bool eat_keyword(tether::StringView kw, Ident& out);
  bool eat_keyword(tether::StringView kw);
  bool expect_keyword(tether::StringView kw, Ident& out);
  // An identifier that is not a reserved keyword (raw identifiers always are).
  bool peek_plain_ident(unsigned n = 0) const;
  // `self`, `Self`, `super`, `crate` or `$crate`: a keyword that begins a path.
  bool peek_path_keyword(unsigned n = 0) const;
  bool expect_plain_ident(Ident& out, tether::StringView what = "identifier");
  Ident take_ident();  // the next tree, which must be an identifier

  // ---- lifetimes: a joint `'` followed by an identifier, or an invisible
  // group holding one
  bool peek_lifetime(unsigned n = 0) const;
  bool expect_lifetime(Lifetime& out);
  // How many trees ahead the lifetime `n` trees ahead ends.
  unsigned after_lifetime(unsigned n = 0) const { return peek_invisible(n) ? n + 1 : n + 2; }

  // ---- literals
  bool peek_literal(unsigned n = 0) const;
  Literal take_literal();

  // ---- groups
  bool peek_group(Delimiter delimiter, unsigned n = 0) const;
  // Runs `body` with the cursor inside the next group, which must have the
  // given delimiter; fails if `body` fails or leaves tokens unconsumed
  // ("unexpected token"). On success the cursor is after the group. The
  // group is a level of nesting unless `counts_level` is false, for a group
  // whose level the construct around it has counted already.
  template <class Body>
  bool in_group(Delimiter delimiter, Delim& out, Body&& body, tether::StringView what = {}, bool counts_level = true);

  // ---- invisible groups. macro_rules hands a derive most fragments
  // wrapped in an invisible group. Types keep theirs as nodes (TypeGroup),
  // expressions among their tokens: the group decides how the tokens
  // around it are read. A lifetime, a visibility, an attribute's contents and a
  // path where only a path can stand (a bound, the trait of a qualified
  // path) read the same without it, so there the parser reads the group's
  // contents in its place and the node holds no trace of the group.
  bool peek_invisible(unsigned n = 0) const { return peek_group(Delimiter::None, n); }
  // A parser over the contents of the invisible group `n` trees ahead, for
  // looking ahead only.
  Parser inside_invisible(unsigned n = 0) const;
  // Runs `body` over the contents of the invisible group at the cursor,
  // which it must consume; in place when there is no such group.
  template <class Body>
  bool through_invisible(Body&& body);
  // Runs `body`; if it fails, puts the cursor back and forgets the error,
  // for a fragment that is read one way or, failing that, another. A
  // refusal of nesting too deep is kept: no other reading would nest less.
  template <class Body>
  auto attempt(Body&& body);

  // ---- errors
  bool fail(Span span, Text text);
  bool fail_at(const TokenTree* tree, Text text);
  // "expected X" at the next token, or "unexpected end of input, expected X".
  bool fail_expected(tether::StringView what);
  Span next_span() const;

  // ---- nesting guard: RAII, fails the parse past kMaxNesting
  class Nest {
   public:
    explicit Nest(Parser& parser, bool counts_level = true);
    ~Nest();
    bool ok() const { return ok_; }

   private:
    Parser& parser_;
    bool counts_level_;
    bool ok_;
  };

  // ---- scratch vectors for building lists without heap churn per node
  template <class T>
  List<T> finish(Scratch<T>& items) {
    return List<T>::copy_of(arena_, items);
  }

  // ---- punctuated lists. `element(value)` parses one value in place.
  // Values separated by `sep`, until `at_close()` holds before a value or
  // a value is not followed by `sep`: the last separator is optional.
  template <class T, class AtClose, class Element>
  bool separated(Punctuated<T>& out, tether::StringView sep, AtClose&& at_close, Element&& element);
  // Values separated by `,` up to the end of the group, a trailing `,`
  // allowed; anything else after a value fails with "expected `,`".
  template <class T, class Element>
  bool comma_list(Punctuated<T>& out, Element&& element);
  // After such a list stopped before the end of its group: the `,` it lacks.
  bool expect_comma_or_end() {
    Punct missing;
    return at_end() || expect_punct(",", missing);
  }

  // ================= grammar (one family per source file) ===============

  // parse_item.cpp: attributes, visibility, the derive input and its body
  bool outer_attributes(List<Attribute>& out);
  bool inner_attributes(List<Attribute>& out);
  bool attribute(Attribute& out);
  bool visibility(Visibility& out);
  DeriveInput* derive_input();
  bool fields_named(Fields& out);
  bool fields_unnamed(Fields& out);
  bool variant(Variant& out);

  // parse_generics.cpp: generics, bounds, binders, where clauses
  bool generics(Generics& out);
  GenericParam* generic_param();
  bool where_clause(WhereClause*& out);
  WherePredicate* where_predicate();
  BoundLifetimes* bound_lifetimes();
  // Bounds separated by `+`, a trailing `+` kept; stops before `,` `>` `{`
  // `=` `;` or the end.
  bool bounds(Punctuated<TypeParamBound*>& out, bool allow_precise_capture);
  TypeParamBound* bound(bool allow_precise_capture);
  bool lifetime_bounds(Punctuated<Lifetime>& out);

  // parse_type.cpp: types and paths
  Type* type();            // a type, bare trait objects `A + B` included
  Type* type_no_bounds();  // a type where a `+` would be ambiguous (after `&`, `as`)
  enum class PathStyle { Type, Expr, Mod };
  bool path(Path& out, PathStyle style);
  Path* path_node(PathStyle style);
  bool qself(QSelf*& out);  // `<T as Trait>` (cursor at `<`)
  bool path_args(PathArgs*& out, PathStyle style);
  AngleBracketedArgs* angle_bracketed_args(bool turbofish);
  GenericArg* generic_arg();
  bool return_type(ReturnType& out);
  bool macro_body(Macro& out);  // `!` and the delimited tokens after a path

  // parse_expr.cpp: expressions, kept as tokens
  Expr* expr();       // up to a `,` or `;` outside its groups, or the end
  Expr* const_arg();  // a const generic argument: literal, `-lit`, block, path or group

 private:
  const TokenTree* data_;
  uint32_t pos_;
  uint32_t end_;
  Span end_span_;
  Arena& arena_;
  Error& error_;
  unsigned depth_ = 0;
  bool too_deep_ = false;  // the error is the nesting guard's
};

template <class Body>
bool Parser::in_group(Delimiter delimiter, Delim& out, Body&& body, tether::StringView what, bool counts_level) {
  if (!peek_group(delimiter)) {
    static constexpr tether::StringView kOpen[] = {"`(`", "`[`", "`{`", "group"};
    return fail_expected(what.empty() ? kOpen[static_cast<int>(delimiter)] : what);
  }
  Nest nest(*this, counts_level);
  if (!nest.ok()) return false;
  const TokenTree& group = data_[pos_];
  out.delimiter = delimiter;
  out.span = group.span;
  out.open = group.open;
  out.close = group.close;
  out.present = true;
  const uint32_t saved_end = end_;
  const Span saved_end_span = end_span_;
  const uint32_t after = group.next(pos_);
  end_ = after;
  end_span_ = group.close;
  pos_ += 1;
  bool ok = body();
  if (ok && !at_end()) ok = fail_at(peek(), "unexpected token");
  end_ = saved_end;
  end_span_ = saved_end_span;
  if (ok) pos_ = after;
  return ok;
}

template <class T, class AtClose, class Element>
bool Parser::separated(Punctuated<T>& out, tether::StringView sep, AtClose&& at_close, Element&& element) {
  Scratch<typename Punctuated<T>::Pair> pairs;
  while (!at_close()) {
    typename Punctuated<T>::Pair pair;
    if (!element(pair.value)) return false;
    const bool more = eat_punct(sep, pair.sep);
    pairs.push_back(pair);
    if (!more) break;
  }
  out.pairs = finish(pairs);
  return true;
}

template <class T, class Element>
bool Parser::comma_list(Punctuated<T>& out, Element&& element) {
  return separated(
             out, ",", [&] { return at_end(); }, element) &&
         expect_comma_or_end();
}

template <class Body>
bool Parser::through_invisible(Body&& body) {
  if (!peek_invisible()) return body();
  Delim ignored;
  return in_group(Delimiter::None, ignored, body);
}

template <class Body>
auto Parser::attempt(Body&& body) {
  const uint32_t start = pos_;
  const bool had_error = failed();
  auto result = body();
  if (!result && !had_error && !too_deep_) {
    pos_ = start;
    error_.messages.clear();
  }
  return result;
}

}  // namespace tether
