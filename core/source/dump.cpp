/*
 * Writes a flat token slice as text in one forward pass. A group's header is followed directly by
 * its contents, so `dump_tokens` keeps a stack of open groups with the index at which each one
 * ends; that stack gives both the indentation and the `end` lines. Each token goes through
 * `append_tree`, which adds its kind, text and position. `string_literal` also stands alone: the
 * lexer uses it to quote doc comments.
 */
#include "source/dump.h"

#include <algorithm>
#include <vector>

#include "source/unicode.h"

namespace tether {
namespace {

void append_position(std::string& out, Span span, const SourceMap& spans) {
  if (span.is_call_site()) {
    out += "call";
    return;
  }
  if (const SourceRange* range = spans.find(span)) {
    out += std::to_string(range->start.line);
    out.push_back(':');
    out += std::to_string(range->start.column);
    return;
  }
  out.push_back('#');
  out += std::to_string(span.handle());
}

const char* open_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Bracket: return "[";
    case Delimiter::Brace: return "{";
    case Delimiter::None: return "none";
  }
  return "none";
}

const char* close_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return ")";
    case Delimiter::Bracket: return "]";
    case Delimiter::Brace: return "}";
    case Delimiter::None: return "none";
  }
  return "none";
}

void append_tree(std::string& out, const TokenTree& tree, const SourceMap& spans) {
  switch (tree.kind) {
    case TokenKind::Ident:
      out += "ident ";
      if (tree.raw) out += "r#";
      out += tree.text;
      break;
    case TokenKind::Punct:
      out += "punct ";
      out.push_back(tree.punct);
      out += tree.spacing == Spacing::Joint ? " joint" : " alone";
      break;
    case TokenKind::Literal:
      out += "literal ";
      // A `NewString` holds the bare value and is quoted and escaped here; other literals already
      // hold their source form.
      if (tree.literal_kind == LiteralKind::NewString) {
        out += string_literal(tree.text);
      } else {
        out += tree.text;
      }
      break;
    case TokenKind::Group:
      out += "group ";
      out += open_name(tree.delimiter);
      break;
  }
  out += " @";
  append_position(out, tree.span, spans);
  out.push_back('\n');
}

}  // namespace

std::string dump_tokens(TokenSlice trees, const SourceMap& spans) {
  struct OpenGroup {
    uint32_t end;
    Delimiter delimiter;
  };
  std::vector<OpenGroup> open;
  std::string out;
  // Ends the groups that stop at or before `index`, innermost first. For `(a)` the group at 0 ends
  // at 2, so `end )` comes after the token at 1, indented like its header.
  auto close_until = [&](uint32_t index) {
    while (!open.empty() && open.back().end <= index) {
      out.append(2 * (open.size() - 1), ' ');
      out += "end ";
      out += close_name(open.back().delimiter);
      out.push_back('\n');
      open.pop_back();
    }
  };
  for (uint32_t i = 0; i < trees.size; ++i) {
    close_until(i);
    out.append(2 * open.size(), ' ');
    append_tree(out, trees[i], spans);
    // Clamped to the slice, so that the final `close_until` ends each group still open.
    if (trees[i].kind == TokenKind::Group) open.push_back({std::min(trees[i].next(i), trees.size), trees[i].delimiter});
  }
  close_until(trees.size);
  return out;
}

std::string string_literal(std::string_view value) {
  std::string out = "\"";
  // The `continue`s in the switch still run `pos += length`, so `decode` has to give a nonzero
  // length for invalid bytes too, or the loop would not end.
  for (size_t pos = 0, length = 0; pos < value.size(); pos += length) {
    char32_t c = utf8::decode(value, pos, length);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\'': out += "\\'"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    // Bytes that do not decode become an escaped U+FFFD, which keeps the result valid UTF-8.
    if (c == utf8::kInvalid) {
      unicode::append_unicode_escape(out, 0xFFFD);
    } else if (unicode::escapes_as_unicode(c)) {
      unicode::append_unicode_escape(out, c);
    } else {
      out.append(value.substr(pos, length));
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace tether
