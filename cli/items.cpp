#include "items.h"

#include "syntax/parse.h"

namespace tether::cli {

namespace {

bool is_group(const TokenTree* tree, Delimiter delimiter) {
  return tree != nullptr && tree->kind == TokenKind::Group && tree->delimiter == delimiter;
}

// A cursor over one level of trees.
struct Level {
  TokenSlice trees;
  uint32_t pos = 0;

  const TokenTree* at(uint32_t index) const { return index < trees.size ? &trees[index] : nullptr; }
  uint32_t after(uint32_t index) const { return index < trees.size ? trees[index].next(index) : trees.size; }
  TokenSlice range(uint32_t from, uint32_t to) const { return {trees.data + from, to - from}; }
};

struct Attr {
  uint32_t start;
  uint32_t end;
};

// One attribute as the derive sees it: an attribute as written, or one of
// the attributes that a `cfg_attr` holds, which keeps the `#` and the
// brackets of the `cfg_attr`.
struct SeenAttr {
  Attr written;
  uint32_t bracket;     // index of the written bracket group
  TokenSlice contents;  // what the brackets hold
  bool from_cfg_attr = false;
};

// `#[...]` starting at `index`; `#![...]` when `inner`.
bool attribute_at(const Level& level, uint32_t index, bool inner, Attr& out) {
  const TokenTree* pound = level.at(index);
  if (pound == nullptr || !pound->is_punct('#')) return false;
  uint32_t bracket = level.after(index);
  if (inner) {
    const TokenTree* bang = level.at(bracket);
    if (bang == nullptr || !bang->is_punct('!')) return false;
    bracket = level.after(bracket);
  }
  if (!is_group(level.at(bracket), Delimiter::Bracket)) return false;
  out = {index, level.after(bracket)};
  return true;
}

// `derive(...)`: the contents of a derive attribute's brackets.
bool is_derive(TokenSlice contents) {
  return contents.size > 0 && contents[0].is_ident("derive") && count_top_level(contents) == 2 &&
         is_group(&contents[1], Delimiter::Parenthesis);
}

// Whether a derive attribute lists a path ending in `Tetherable`.
bool derives_tetherable(TokenSlice contents) {
  const TokenSlice paths = contents.group_contents(1);
  const TokenTree* last = nullptr;
  for (uint32_t i = 0; i <= paths.size; i = i < paths.size ? paths[i].next(i) : i + 1) {
    if (i == paths.size || paths[i].is_punct(',')) {
      if (last != nullptr && last->kind == TokenKind::Ident && last->text == "Tetherable") return true;
      last = nullptr;
    } else {
      last = &paths[i];
    }
  }
  return false;
}

// The bracket group of an attribute is its last tree; find its index.
uint32_t bracket_index(const Level& level, const Attr& attr) {
  uint32_t index = attr.start;
  for (uint32_t next = level.after(index); next < attr.end; next = level.after(next)) index = next;
  return index;
}

// The parts of a list separated by `,` at its top level; an empty part
// after a trailing `,` is left out.
std::vector<TokenSlice> comma_separated(TokenSlice list) {
  std::vector<TokenSlice> parts;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= list.size; i = i < list.size ? list[i].next(i) : i + 1) {
    if (i == list.size || list[i].is_punct(',')) {
      if (i > start) parts.push_back({list.data + start, i - start});
      start = i + 1;
    }
  }
  return parts;
}

// `cfg_attr(PREDICATE, ATTR, ...)`: the predicate and the attributes.
bool split_cfg_attr(TokenSlice contents, TokenSlice& predicate, std::vector<TokenSlice>& attrs) {
  if (contents.size == 0 || !contents[0].is_ident("cfg_attr") || count_top_level(contents) != 2 ||
      !is_group(&contents[1], Delimiter::Parenthesis)) {
    return false;
  }
  std::vector<TokenSlice> parts = comma_separated(contents.group_contents(1));
  if (parts.size() < 2) return false;
  predicate = parts.front();
  attrs.assign(parts.begin() + 1, parts.end());
  return true;
}

bool names_tetherable_derive(TokenSlice contents) {
  TokenSlice predicate;
  std::vector<TokenSlice> attrs;
  if (!split_cfg_attr(contents, predicate, attrs)) return is_derive(contents) && derives_tetherable(contents);
  for (const TokenSlice& attr : attrs) {
    if (names_tetherable_derive(attr)) return true;
  }
  return false;
}

struct Attrs {
  std::vector<SeenAttr> list;
  int derive = -1;                     // index in `list` of the first derive naming Tetherable
  std::vector<TokenSlice> predicates;  // of the `cfg_attr`s taken to hold for that derive
};

// A `cfg_attr` that holds a derive naming Tetherable is taken to hold, as
// the derive sees its attributes only then; any other stays as written.
void add_attribute(SeenAttr attr, Attrs& attrs) {
  TokenSlice predicate;
  std::vector<TokenSlice> inside;
  if (names_tetherable_derive(attr.contents) && split_cfg_attr(attr.contents, predicate, inside)) {
    attrs.predicates.push_back(predicate);
    for (const TokenSlice& contents : inside) {
      SeenAttr expanded = attr;
      expanded.contents = contents;
      expanded.from_cfg_attr = true;
      add_attribute(expanded, attrs);
    }
    return;
  }
  if (attrs.derive < 0 && is_derive(attr.contents) && derives_tetherable(attr.contents)) {
    attrs.derive = static_cast<int>(attrs.list.size());
  }
  attrs.list.push_back(attr);
}

Attrs outer_attributes(const Level& level, uint32_t& index) {
  Attrs attrs;
  Attr attr;
  while (attribute_at(level, index, false, attr)) {
    const uint32_t bracket = bracket_index(level, attr);
    add_attribute(SeenAttr{attr, bracket, level.trees.group_contents(bracket)}, attrs);
    index = attr.end;
  }
  return attrs;
}

// The attributes rustc leaves on the item for the derive: every attribute
// after the derive naming `Tetherable`, and the non-derive ones before it.
// One that a `cfg_attr` held gets the `#` and brackets of the `cfg_attr`.
void append_kept_attributes(const Level& level, const Attrs& attrs, TokenStream& out) {
  for (size_t i = 0; i < attrs.list.size(); ++i) {
    const SeenAttr& attr = attrs.list[i];
    if (static_cast<int>(i) <= attrs.derive && is_derive(attr.contents)) continue;
    if (!attr.from_cfg_attr) {
      out.append(level.range(attr.written.start, attr.written.end));
      continue;
    }
    out.append(level.range(attr.written.start, attr.bracket));
    const TokenTree& bracket = level.trees[attr.bracket];
    const uint32_t group = out.open_group(Delimiter::Bracket, bracket.span, bracket.open, bracket.close);
    out.append(attr.contents);
    out.close_group(group);
  }
}

bool is_derive_keyword(const Level& level, uint32_t index) {
  const TokenTree* keyword = level.at(index);
  if (keyword == nullptr || keyword->kind != TokenKind::Ident || keyword->raw) return false;
  if (keyword->text == "struct" || keyword->text == "enum") return true;
  const TokenTree* name = level.at(level.after(index));
  return keyword->text == "union" && name != nullptr && name->kind == TokenKind::Ident;
}

uint32_t skip_visibility(const Level& level, uint32_t index) {
  const TokenTree* word = level.at(index);
  if (word == nullptr || !word->is_ident("pub")) return index;
  index = level.after(index);
  return is_group(level.at(index), Delimiter::Parenthesis) ? level.after(index) : index;
}

// The item ends after the first `;` or brace group that completes it: a
// brace group can also stand in its generics or where clause (`Tr<{ N }>`),
// so candidate ends are tried with the parser for as long as it runs out
// of input; an item that fails otherwise is cut at the first candidate.
bool ran_out_of_input(const Error& error) {
  return !error.empty() && error.messages.front().start.is_call_site() &&
         error.messages.front().text.starts_with("unexpected end of input");
}

DeriveItem derive_item(const Level& level, const Attrs& attrs, uint32_t body_start, uint32_t keyword, Arena& arena,
                       uint32_t& end) {
  DeriveItem item;
  const TokenTree* name = level.at(level.after(keyword));
  if (name != nullptr && name->kind == TokenKind::Ident) item.name = name->text;
  item.derive_at = level.trees[attrs.list[static_cast<size_t>(attrs.derive)].written.start].span;
  item.predicates = attrs.predicates;
  std::vector<uint32_t> candidates;
  for (uint32_t i = level.after(keyword); i < level.trees.size; i = level.after(i)) {
    if (level.trees[i].is_punct(';') || is_group(&level.trees[i], Delimiter::Brace))
      candidates.push_back(level.after(i));
  }
  if (candidates.empty()) candidates.push_back(level.trees.size);
  end = candidates.front();
  for (uint32_t candidate : candidates) {
    TokenStream tokens;
    append_kept_attributes(level, attrs, tokens);
    tokens.append(level.range(body_start, candidate));
    Error error;
    if (parse_derive_input(tokens.slice(), arena, error) != nullptr) {
      end = candidate;
      break;
    }
    if (!ran_out_of_input(error)) break;
  }
  append_kept_attributes(level, attrs, item.tokens);
  item.tokens.append(level.range(body_start, end));
  return item;
}

}  // namespace

// Whether the group at `index` is the body of a macro call (`m!(..)`,
// `macro_rules! m {..}`), whose tokens are no items until the macro runs;
// `before` and `before_that` are the two trees stepped over last.
bool is_macro_body(const Level& level, uint32_t before, uint32_t before_that) {
  const TokenTree* last = level.at(before);
  if (last != nullptr && last->is_punct('!')) return true;
  const TokenTree* bang = level.at(before_that);
  return last != nullptr && last->kind == TokenKind::Ident && bang != nullptr && bang->is_punct('!');
}

std::vector<DeriveItem> find_derive_items(TokenSlice file, Arena& arena) {
  constexpr uint32_t kNone = UINT32_MAX;
  struct Walk {
    Level level;
    uint32_t before = kNone;  // the tree stepped over last
    uint32_t before_that = kNone;
  };
  std::vector<DeriveItem> items;
  std::vector<Walk> walks{Walk{Level{file}}};
  while (!walks.empty()) {
    Walk& walk = walks.back();
    Level& level = walk.level;
    if (level.pos >= level.trees.size) {
      walks.pop_back();
      continue;
    }
    Attr inner;
    if (attribute_at(level, level.pos, true, inner)) {
      level.pos = inner.end;
      walk.before = walk.before_that = kNone;
      continue;
    }
    uint32_t index = level.pos;
    const Attrs attrs = outer_attributes(level, index);
    const uint32_t body_start = index;
    if (index != level.pos) walk.before = walk.before_that = kNone;
    if (attrs.derive >= 0 && is_derive_keyword(level, skip_visibility(level, index))) {
      uint32_t end = index;
      items.push_back(derive_item(level, attrs, body_start, skip_visibility(level, index), arena, end));
      level.pos = end;
      walk.before = walk.before_that = kNone;
      continue;
    }
    // Anything else is stepped over a tree at a time; a group may hold
    // items of its own (bodies of modules, functions, impls and traits,
    // blocks of constants and expressions), unless a macro call holds it.
    if (index >= level.trees.size) {
      level.pos = index;
      continue;
    }
    const bool descend =
        level.trees[index].kind == TokenKind::Group && !is_macro_body(level, walk.before, walk.before_that);
    const TokenSlice contents = descend ? level.trees.group_contents(index) : TokenSlice{};
    walk.before_that = walk.before;
    walk.before = index;
    level.pos = level.after(index);
    if (descend) walks.push_back(Walk{Level{contents}});
  }
  return items;
}

DeriveItem whole_file_item(TokenSlice file) {
  const Level level{file};
  uint32_t index = 0;
  const Attrs attrs = outer_attributes(level, index);
  DeriveItem item;
  append_kept_attributes(level, attrs, item.tokens);
  item.tokens.append(level.range(index, file.size));
  if (attrs.derive >= 0) item.derive_at = file[attrs.list[static_cast<size_t>(attrs.derive)].written.start].span;
  item.predicates = attrs.predicates;
  const uint32_t keyword = skip_visibility(level, index);
  if (is_derive_keyword(level, keyword)) {
    const TokenTree* name = level.at(level.after(keyword));
    if (name != nullptr && name->kind == TokenKind::Ident) item.name = name->text;
  }
  return item;
}

}  // namespace tether::cli
