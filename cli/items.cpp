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

struct Attrs {
  std::vector<Attr> list;
  int derive = -1;  // index in `list` of the first derive naming Tetherable
};

Attrs outer_attributes(const Level& level, uint32_t& index) {
  Attrs attrs;
  Attr attr;
  while (attribute_at(level, index, false, attr)) {
    const TokenSlice contents = level.trees.group_contents(bracket_index(level, attr));
    if (attrs.derive < 0 && is_derive(contents) && derives_tetherable(contents)) {
      attrs.derive = static_cast<int>(attrs.list.size());
    }
    attrs.list.push_back(attr);
    index = attr.end;
  }
  return attrs;
}

// The attributes rustc leaves on the item for the derive: every attribute
// after the derive naming `Tetherable`, and the non-derive ones before it.
void append_kept_attributes(const Level& level, const Attrs& attrs, TokenStream& out) {
  for (size_t i = 0; i < attrs.list.size(); ++i) {
    const Attr& attr = attrs.list[i];
    const bool removed = static_cast<int>(i) <= attrs.derive &&
                         is_derive(level.trees.group_contents(bracket_index(level, attr)));
    if (!removed) out.append(level.range(attr.start, attr.end));
  }
}

// End of an item that is not looked into: after its first `;` or brace
// group at this level.
uint32_t end_of_other_item(const Level& level, uint32_t index) {
  for (uint32_t i = index; i < level.trees.size; i = level.after(i)) {
    if (level.trees[i].is_punct(';') || is_group(&level.trees[i], Delimiter::Brace)) return level.after(i);
  }
  return level.trees.size;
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

DeriveItem derive_item(const Level& level, const Attrs& attrs, uint32_t body_start, uint32_t keyword,
                       Arena& arena, uint32_t& end) {
  DeriveItem item;
  const TokenTree* name = level.at(level.after(keyword));
  if (name != nullptr && name->kind == TokenKind::Ident) item.name = name->text;
  item.derive_at = level.trees[attrs.list[static_cast<size_t>(attrs.derive)].start].span;
  std::vector<uint32_t> candidates;
  for (uint32_t i = level.after(keyword); i < level.trees.size; i = level.after(i)) {
    if (level.trees[i].is_punct(';') || is_group(&level.trees[i], Delimiter::Brace)) candidates.push_back(level.after(i));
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

std::vector<DeriveItem> find_derive_items(TokenSlice file, Arena& arena) {
  std::vector<DeriveItem> items;
  std::vector<Level> levels{Level{file}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.pos >= level.trees.size) {
      levels.pop_back();
      continue;
    }
    Attr inner;
    if (attribute_at(level, level.pos, true, inner)) {
      level.pos = inner.end;
      continue;
    }
    uint32_t index = level.pos;
    const Attrs attrs = outer_attributes(level, index);
    const uint32_t body_start = index;
    index = skip_visibility(level, index);
    if (attrs.derive >= 0 && is_derive_keyword(level, index)) {
      uint32_t end = index;
      items.push_back(derive_item(level, attrs, body_start, index, arena, end));
      level.pos = end;
      continue;
    }
    const TokenTree* keyword = level.at(index);
    const uint32_t name = level.after(index);
    const uint32_t block = level.after(name);
    if (keyword != nullptr && keyword->is_ident("mod") && level.at(name) != nullptr &&
        level.at(name)->kind == TokenKind::Ident && is_group(level.at(block), Delimiter::Brace)) {
      level.pos = level.after(block);
      const TokenSlice contents = level.trees.group_contents(block);
      levels.push_back(Level{contents});
      continue;
    }
    level.pos = index < level.trees.size ? end_of_other_item(level, index) : level.trees.size;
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
  if (attrs.derive >= 0) item.derive_at = file[attrs.list[static_cast<size_t>(attrs.derive)].start].span;
  const uint32_t keyword = skip_visibility(level, index);
  if (is_derive_keyword(level, keyword)) {
    const TokenTree* name = level.at(level.after(keyword));
    if (name != nullptr && name->kind == TokenKind::Ident) item.name = name->text;
  }
  return item;
}

}  // namespace tether::cli
