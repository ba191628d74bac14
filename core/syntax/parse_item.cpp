// Attributes, visibility, and the derive input with its fields and variants.
#include "syntax/parse_internal.h"

namespace tether {

using namespace parse_detail;

namespace {

// An attribute's path: any identifiers, keywords included (`unsafe`, `doc`).
bool meta_path(Parser& p, Path& out) {
  // A path that came in as a macro fragment sits in an invisible group. The call recurses inside
  // it, so nested groups are unwrapped one by one.
  if (p.peek_invisible()) return p.through_invisible([&] { return meta_path(p, out); });
  p.eat_punct("::", out.leading_colon);
  Scratch<Punctuated<PathSegment>::Pair> segments;
  for (;;) {
    if (!p.peek_ident()) return p.fail_expected("identifier");
    Punctuated<PathSegment>::Pair pair;
    pair.value.ident = p.take_ident();
    // `::` is two tokens, so the identifier after it is at offset 2. In `a::b`, with `a` taken,
    // the offsets 0 and 1 are the colons and 2 is `b`. A `::` with no identifier after it is left
    // unread, and the last segment never holds a separator.
    const bool more = p.peek_punct("::") && p.peek_ident(2) && p.eat_punct("::", pair.sep);
    segments.push_back(pair);
    if (!more) break;
  }
  out.segments.pairs = p.finish(segments);
  return true;
}

// The contents of `#[...]`, or of the invisible group that stands for all
// of them (`#[$m]`).
bool meta(Parser& p, Attribute& out) {
  // The group stands for the whole contents only when nothing follows it. In `#[$p = "x"]` a token
  // does follow, so the group is just the path and meta_path unwraps it.
  if (p.peek_invisible() && !p.peek(1)) return p.through_invisible([&] { return meta(p, out); });
  // Taken before the path is read, so that `contents` covers the path and its arguments together.
  const uint32_t start = p.position();
  out.path = p.arena().make<Path>();
  if (!meta_path(p, *out.path)) return false;
  const TokenTree* next = p.peek();
  // An invisible group is not an argument list, so it is excluded here. With neither a group nor
  // `=`, as in `#[test]`, args_kind keeps its initial value.
  if (next && next->kind == TokenKind::Group && next->delimiter != Delimiter::None) {
    out.args_kind = AttrArgsKind::Delimited;
    if (!p.in_group(next->delimiter, out.args_delim, [&] {
          out.args = p.take_rest();
          return true;
        }))
      return false;
  } else if (peek_eq(p)) {
    out.args_kind = AttrArgsKind::NameValue;
    p.eat_punct("=", out.eq);
    // take_rest would accept an empty remainder, so `#[a =]` has to be refused before it.
    if (p.at_end()) return p.fail_expected("expression");
    out.args = p.take_rest();
  }
  out.contents = p.slice_from(start);
  return true;
}

// A visibility's parenthesis holds `crate`, `self`, `super` or `in path`;
// any other parenthesis after `pub` belongs to what follows (a tuple type).
bool peek_restriction(const Parser& p) {
  // The cursor is still at `pub`, so the parenthesis is at offset 1.
  if (!p.peek_group(Delimiter::Parenthesis, 1)) return false;
  const TokenTree* group = p.peek(1);
  // An empty group has no token inside; without this return, `group[1]` would be read from beyond
  // the group.
  if (group->descendants == 0) return false;
  const TokenTree& first = group[1];
  // One token inside must be one of the three words. `(crate::A)` holds four tokens, so it falls
  // to the `in` test, fails it and is left to be read as a type.
  if (group->descendants == 1) return first.is_ident("crate") || first.is_ident("self") || first.is_ident("super");
  return first.is_ident("in");
}

bool peek_visibility(const Parser& p) {
  // `crate::T` is a path, so in `struct S(crate::T);` the `crate` must stay with the type.
  return (p.peek_keyword("crate") && !p.peek_punct("::", 1)) || p.peek_keyword("pub");
}

bool named_field(Parser& p, Field& out) {
  if (!p.outer_attributes(out.attrs) || !p.visibility(out.vis)) return false;
  // `unsafe` is taken only when a field name follows; otherwise it is left for expect_name to
  // report.
  if (p.peek_keyword("unsafe") && peek_name(p, 1)) p.eat_keyword("unsafe", out.unsafe_kw);
  if (!expect_name(p, out.ident) || !p.expect_punct(":", out.colon)) return false;
  out.type = p.type();
  if (!out.type) return false;
  if (peek_eq(p)) {
    p.eat_punct("=", out.eq);
    out.default_value = p.expr();
    if (!out.default_value) return false;
  }
  return true;
}

bool positional_field(Parser& p, Field& out) {
  if (!p.outer_attributes(out.attrs) || !p.visibility(out.vis)) return false;
  out.type = p.type();
  return out.type != nullptr;
}

// The where clause comes before `{` or `;`, but after the parenthesis of a tuple struct: `struct
// S<T: A>(T) where T: B;`. Both places are tried, and both store into the same pointer.
bool struct_body(Parser& p, DeriveInput& in) {
  WhereClause*& where = in.generics.where_clause;
  if (!p.where_clause(where)) return false;
  // Once a clause has been read a parenthesis is no longer allowed, so the second where_clause
  // call, which resets the pointer, cannot discard one.
  if (!where && p.peek_group(Delimiter::Parenthesis)) {
    return p.fields_unnamed(in.fields) && p.where_clause(where) && p.expect_punct(";", in.semi);
  }
  if (p.peek_group(Delimiter::Brace)) return p.fields_named(in.fields);
  if (p.eat_punct(";", in.semi)) return true;
  // The message lists what could still follow: after a where clause, only `{` or `;`.
  return p.fail_expected(where ? "`{` or `;`" : "one of: `where`, `(`, `{`, `;`");
}

bool enum_body(Parser& p, DeriveInput& in) {
  if (!p.where_clause(in.generics.where_clause)) return false;
  return p.in_group(
      Delimiter::Brace, in.brace, [&] { return p.comma_list(in.variants, [&](Variant& v) { return p.variant(v); }); },
      "`{`");
}

// A union has named fields only; any other body fails in fields_named.
bool union_body(Parser& p, DeriveInput& in) {
  return p.where_clause(in.generics.where_clause) && p.fields_named(in.fields);
}

}  // namespace

// The bracket must follow `#` directly, so `#![...]` ends the loop and stays unread. `out` is
// assigned only once all the attributes have parsed.
bool Parser::outer_attributes(List<Attribute>& out) {
  Scratch<Attribute> attrs;
  while (peek_punct("#") && peek_group(Delimiter::Bracket, 1)) {
    attrs.emplace_back();
    if (!attribute(attrs.back())) return false;
  }
  out = finish(attrs);
  return true;
}

bool Parser::inner_attributes(List<Attribute>& out) {
  Scratch<Attribute> attrs;
  while (peek_punct("#") && peek_punct("!", 1) && peek_group(Delimiter::Bracket, 2)) {
    attrs.emplace_back();
    if (!attribute(attrs.back())) return false;
  }
  out = finish(attrs);
  return true;
}

bool Parser::attribute(Attribute& out) {
  if (!expect_punct("#", out.pound)) return false;
  // Both attribute loops come through here. They have already checked for the `!`, so it is
  // recorded here and not judged.
  eat_punct("!", out.bang);
  return in_group(
      Delimiter::Bracket, out.bracket, [&] { return meta(*this, out); }, "`[`");
}

bool Parser::visibility(Visibility& out) {
  if (peek_invisible()) {
    // `$v:vis`, empty when the visibility is inherited.
    const Parser inner = inside_invisible();
    // An invisible group may also be the type that follows, as with a `$t:ty` field. If it holds
    // something other than a visibility, it is left in place and the visibility is inherited.
    if (!inner.at_end() && !peek_visibility(inner)) return true;
    return through_invisible([&] { return visibility(out); });
  }
  if (!peek_visibility(*this)) return true;
  if (peek_keyword("crate")) {
    out.kind = VisibilityKind::Crate;
    out.pub_kw = take_ident();
    return true;
  }
  out.kind = VisibilityKind::Public;
  // Must be asked before `pub` is taken, since peek_restriction looks one token past the cursor.
  const bool restricted = peek_restriction(*this);
  out.pub_kw = take_ident();
  if (!restricted) return true;
  out.kind = VisibilityKind::Restricted;
  return in_group(Delimiter::Parenthesis, out.paren, [&] {
    // `in` is optional here because peek_restriction has already settled which contents are
    // allowed. The path is read in Mod style, so it takes no generic arguments.
    eat_keyword("in", out.in_kw);
    out.path = path_node(PathStyle::Mod);
    return out.path != nullptr;
  });
}

DeriveInput* Parser::derive_input() {
  auto* in = arena().make<DeriveInput>();
  if (!outer_attributes(in->attrs) || !visibility(in->vis)) return nullptr;
  if (peek_keyword("struct")) {
    in->data_kind = DataKind::Struct;
  } else if (peek_keyword("enum")) {
    // `union` is not a reserved word, so it counts as the keyword only when a name follows.
    in->data_kind = DataKind::Enum;
  } else if (peek_keyword("union") && peek_name(*this, 1)) {
    in->data_kind = DataKind::Union;
  } else {
    fail_expected("one of: `struct`, `enum`, `union`");
    return nullptr;
  }
  in->keyword = take_ident();
  if (!expect_name(*this, in->ident) || !generics(in->generics)) return nullptr;
  bool ok = false;
  switch (in->data_kind) {
    case DataKind::Struct: ok = struct_body(*this, *in); break;
    case DataKind::Enum: ok = enum_body(*this, *in); break;
    case DataKind::Union: ok = union_body(*this, *in); break;
  }
  return ok ? in : nullptr;
}

bool Parser::fields_named(Fields& out) {
  // Set before the contents are read, so `struct S {}` is still marked as having named fields
  // although its list is empty.
  out.kind = FieldsKind::Named;
  return in_group(
      Delimiter::Brace, out.delim,
      [&] { return comma_list(out.fields, [&](Field& f) { return named_field(*this, f); }); }, "`{`");
}

bool Parser::fields_unnamed(Fields& out) {
  out.kind = FieldsKind::Unnamed;
  return in_group(
      Delimiter::Parenthesis, out.delim,
      [&] { return comma_list(out.fields, [&](Field& f) { return positional_field(*this, f); }); }, "`(`");
}

// The order is fixed: name, fields, then `= value`, so `A(u8) = 1` is accepted. A variant with
// neither brace nor parenthesis leaves `fields` as it was.
bool Parser::variant(Variant& out) {
  if (!outer_attributes(out.attrs) || !visibility(out.vis) || !expect_name(*this, out.ident)) return false;
  if (peek_group(Delimiter::Brace)) {
    if (!fields_named(out.fields)) return false;
  } else if (peek_group(Delimiter::Parenthesis)) {
    if (!fields_unnamed(out.fields)) return false;
  }
  if (peek_eq(*this)) {
    eat_punct("=", out.eq);
    out.discriminant = expr();
    if (!out.discriminant) return false;
  }
  return true;
}

}  // namespace tether
