#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "source/dump.h"

namespace tether::testing {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

fs::path test_data(std::string_view subdir) { return fs::path(TETHER_TEST_DATA) / subdir; }

std::vector<fs::path> golden_inputs(std::string_view subdir) {
  const fs::path dir = test_data(subdir);
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".rs") inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) ADD_FAILURE() << "no golden inputs in " << dir;
  return inputs;
}

namespace {

bool updating_golden() {
  const char* update = std::getenv("TETHER_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

}  // namespace

void expect_golden_file(const fs::path& golden, const std::string& actual) {
  if (updating_golden()) {
    write_file(golden, actual);
    return;
  }
  EXPECT_EQ(actual, read_file(golden));
}

void expect_golden(const fs::path& input, const std::string& actual) {
  expect_golden_file(fs::path(input).replace_extension(".tokens"), actual);
}

Lexed::Lexed(std::string_view source) : text(source) { ok = lex(text, arena, tokens, spans, error); }

std::string Lexed::dump() const { return ok ? dump_tokens(tokens.slice(), spans) : std::string(); }

Source::Source(std::string_view source) : Lexed(source) {
  EXPECT_TRUE(ok) << error.message << " in: " << text;
}

template <class Node>
const Node* Source::parsed(Node* (*parse)(TokenSlice, Arena&, Error&)) {
  Error parse_error;
  const Node* node = parse(tokens.slice(), arena, parse_error);
  EXPECT_NE(node, nullptr) << first_message(parse_error) << " at " << first_position(parse_error, spans)
                           << " in: " << text;
  return node;
}

const Type* Source::type() { return parsed(parse_type); }
const DeriveInput* Source::item() { return parsed(parse_derive_input); }
const WherePredicate* Source::predicate() { return parsed(parse_where_predicate); }

int Source::column_of(Span span) const {
  const SourceRange* range = spans.find(span);
  return range ? static_cast<int>(range->start.column) : -1;
}

namespace {

void copy_with_invisible_groups(TokenSlice tokens, TokenStream& out) {
  bool after_marker = false;
  for (uint32_t i = 0; i < tokens.size; i = tokens[i].next(i)) {
    const TokenTree& tree = tokens[i];
    const bool invisible = after_marker;
    after_marker = tree.is_punct('$') && i + 1 < tokens.size && tokens[i + 1].kind == TokenKind::Group &&
                   tokens[i + 1].delimiter == Delimiter::Parenthesis;
    if (after_marker) continue;
    if (tree.kind != TokenKind::Group) {
      out.push(tree);
      continue;
    }
    const uint32_t header =
        out.open_group(invisible ? Delimiter::None : tree.delimiter, tree.span, tree.open, tree.close);
    copy_with_invisible_groups(tokens.group_contents(i), out);
    out.close_group(header);
  }
}

}  // namespace

TokenStream with_invisible_groups(TokenSlice tokens) {
  TokenStream out;
  copy_with_invisible_groups(tokens, out);
  return out;
}

std::string first_message(const Error& error) { return error.empty() ? "" : error.messages[0].text; }

std::string first_position(const Error& error, const SourceMap& spans) {
  return error.empty() ? "" : position(error.messages[0].start, spans);
}

std::string position(SourcePos pos) { return std::to_string(pos.line) + ":" + std::to_string(pos.column); }

std::string position(Span span, const SourceMap& spans) {
  if (span.is_call_site()) return "call";
  const SourceRange* range = spans.find(span);
  return range ? position(range->start) : "#" + std::to_string(span.bits);
}

std::vector<Ident> type_param_names(const DeriveInput& item) {
  std::vector<Ident> names;
  for (const auto& pair : item.generics.params.pairs) {
    if (pair.value->kind == GenericParamKind::Type) names.push_back(pair.value->type->ident);
  }
  return names;
}

namespace {

enum class Joints { Kept, LifetimesOnly };

bool glues(const TokenTree& punct, Joints joints) {
  if (punct.spacing != Spacing::Joint) return false;
  return joints == Joints::Kept || punct.punct == '\'';
}

void render_literal(const TokenTree& literal, std::string& out) {
  if (literal.literal_kind != LiteralKind::NewString) {
    out += literal.text;
    return;
  }
  out += '"';
  out += literal.text;
  out += '"';
}

void render(TokenSlice trees, Joints joints, std::string& out);

void render_group(TokenSlice trees, uint32_t i, Joints joints, std::string& out) {
  static constexpr const char* kOpen[] = {"(", "[", "{", "<none>"};
  static constexpr const char* kClose[] = {")", "]", "}", "</none>"};
  const int d = static_cast<int>(trees[i].delimiter);
  out += kOpen[d];
  if (trees[i].descendants > 0) {
    out += ' ';
    render(trees.group_contents(i), joints, out);
    out += ' ';
  }
  out += kClose[d];
}

void render(TokenSlice trees, Joints joints, std::string& out) {
  bool glue = true;
  for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) {
    const TokenTree& tree = trees[i];
    if (!glue) out += ' ';
    glue = false;
    switch (tree.kind) {
      case TokenKind::Ident:
        if (tree.raw) out += "r#";
        out += tree.text;
        break;
      case TokenKind::Literal: render_literal(tree, out); break;
      case TokenKind::Punct:
        out += tree.punct;
        glue = glues(tree, joints);
        break;
      case TokenKind::Group: render_group(trees, i, joints, out); break;
    }
  }
}

std::string render(TokenSlice trees, Joints joints) {
  std::string out;
  render(trees, joints, out);
  return out;
}

}  // namespace

std::string rust_text(TokenSlice trees) { return render(trees, Joints::Kept); }
std::string rust_text(const TokenStream& stream) { return rust_text(stream.slice()); }
std::string spaced_text(TokenSlice trees) { return render(trees, Joints::LifetimesOnly); }

}  // namespace tether::testing
