// Round trip over real Rust sources: every struct, enum and union found in
// a tree of .rs files is lexed, parsed as a derive input and printed back,
// and the printed trees must be the item's own trees (kind, text, raw flag,
// character, delimiter, every span) but for what printing normalises:
// punctuation spacing, lifetime arguments moved to the front of an
// angle-bracketed list (with an inserted call-site comma), and the colon of a
// type parameter without bounds left out. Items inside macro invocations and
// definitions are not items and are not looked at.
//
//   tether_corpus [--max-failures N] [--show-text] [--dump] [--trace] [--macro-inputs] [--expand] DIR...
//
// Each DIR is one library; its name in the report is the directory's name.
// --show-text prints a failing item's source lines, --dump both token dumps,
// --trace each item before it is parsed (to find a crash), --macro-inputs
// also scans macro invocations (macro languages there fail to parse as items).
// --expand prints, for every item, the derive's output in the default form
// and in the manual-covariance form as one line of token text each (a token
// not at the call site followed by @line:column), so that the outputs of two
// builds can be compared with diff.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "derive/derive.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "source/dump.h"
#include "source/lexer.h"

namespace {

using namespace tether;
namespace fs = std::filesystem;

struct Options {
  size_t max_failures = 20;
  bool show_text = false;
  bool trace = false;
  bool dump = false;          // failures show both token dumps
  bool macro_inputs = false;  // also items inside macro invocations (not definitions)
  bool expand = false;        // print the derive's output for every item
  std::vector<fs::path> libraries;
};

struct Tally {
  size_t files = 0;
  size_t lex_failures = 0;
  size_t passed = 0;
  size_t normalised = 0; // passed once lifetime arguments moved first and bare colons dropped
  size_t failed = 0;
  size_t skipped = 0;    // items holding `$`: macro fragments, not items
};

// An item: the flat index range [begin, end) of its trees in the file's stream.
struct ItemRange {
  uint32_t begin = 0;
  uint32_t end = 0;
  uint32_t keyword = 0;
};

// ------------------------------------------------------------ scanning --

bool is_ident(const TokenTree& t) { return t.kind == TokenKind::Ident; }
bool is_group(const TokenTree& t, Delimiter d) { return t.kind == TokenKind::Group && t.delimiter == d; }

// The sibling trees of one level, as flat indices.
std::vector<uint32_t> siblings(const TokenTrees& trees, uint32_t begin, uint32_t end) {
  std::vector<uint32_t> out;
  for (uint32_t i = begin; i < end; i = trees[i].next(i)) out.push_back(i);
  return out;
}

class Scanner {
 public:
  Scanner(const TokenTrees& trees, bool macro_inputs) : trees_(trees), macro_inputs_(macro_inputs) {}

  std::vector<ItemRange> scan() {
    scan_level(0, static_cast<uint32_t>(trees_.size()));
    return std::move(items_);
  }

 private:
  const TokenTree& at(const std::vector<uint32_t>& sib, size_t k) const { return trees_[sib[k]]; }

  void scan_level(uint32_t begin, uint32_t end) {
    std::vector<uint32_t> sib = siblings(trees_, begin, end);
    for (size_t k = 0; k < sib.size(); ++k) {
      if (starts_item(sib, k)) {
        size_t last = item_end(sib, k);
        items_.push_back({sib[item_start(sib, k)], trees_[sib[last]].next(sib[last]), sib[k]});
        k = last;
        continue;
      }
      const TokenTree& tree = at(sib, k);
      bool skip = is_macro_body(sib, k) && (!macro_inputs_ || is_macro_definition(sib, k));
      if (tree.kind == TokenKind::Group && !skip && !is_attribute(sib, k))
        scan_level(sib[k] + 1, sib[k] + 1 + tree.descendants);
    }
  }

  // `struct` / `enum` + name, or `union` + name + `<`, `{` or `where`.
  bool starts_item(const std::vector<uint32_t>& sib, size_t k) const {
    const TokenTree& t = at(sib, k);
    if (t.kind != TokenKind::Ident || t.raw) return false;
    bool is_union = t.text == "union";
    if (t.text != "struct" && t.text != "enum" && !is_union) return false;
    if (k + 1 >= sib.size() || !is_ident(at(sib, k + 1))) return false;
    if (k > 0 && (at(sib, k - 1).is_punct(':') || at(sib, k - 1).is_punct('.'))) return false;
    if (!is_union) return true;
    if (k + 2 >= sib.size()) return false;
    const TokenTree& after = at(sib, k + 2);
    return after.is_punct('<') || is_group(after, Delimiter::Brace) || after.is_ident("where");
  }

  // Back over the visibility and the outer attributes.
  size_t item_start(const std::vector<uint32_t>& sib, size_t k) const {
    size_t j = k;
    if (j >= 2 && is_group(at(sib, j - 1), Delimiter::Parenthesis) && at(sib, j - 2).is_ident("pub"))
      j -= 2;
    else if (j >= 1 && (at(sib, j - 1).is_ident("pub") || at(sib, j - 1).is_ident("crate")))
      j -= 1;
    while (j >= 2 && is_group(at(sib, j - 1), Delimiter::Bracket) && at(sib, j - 2).is_punct('#')) j -= 2;
    return j;
  }

  // The last sibling of the item: its `;` or its brace group, outside `<...>`.
  size_t item_end(const std::vector<uint32_t>& sib, size_t k) const {
    int angle = 0;
    for (size_t m = k + 2; m < sib.size(); ++m) {
      const TokenTree& t = at(sib, m);
      if (t.is_punct('<')) ++angle;
      bool arrow = m > 0 && at(sib, m - 1).is_punct('-') && at(sib, m - 1).spacing == Spacing::Joint;
      if (t.is_punct('>') && !arrow && angle > 0) --angle;
      if (angle == 0 && (t.is_punct(';') || is_group(t, Delimiter::Brace))) return m;
    }
    return sib.size() - 1;
  }

  // A group after `!` or after `name !` is a macro's input, not code.
  bool is_macro_body(const std::vector<uint32_t>& sib, size_t k) const {
    if (k >= 1 && at(sib, k - 1).is_punct('!')) return true;
    return k >= 2 && is_ident(at(sib, k - 1)) && at(sib, k - 2).is_punct('!');
  }

  bool is_macro_definition(const std::vector<uint32_t>& sib, size_t k) const {
    return k >= 3 && at(sib, k - 3).is_ident("macro_rules");
  }

  bool is_attribute(const std::vector<uint32_t>& sib, size_t k) const {
    return k >= 1 && is_group(at(sib, k), Delimiter::Bracket) && at(sib, k - 1).is_punct('#');
  }

  const TokenTrees& trees_;
  bool macro_inputs_;
  std::vector<ItemRange> items_;
};

// ---------------------------------------------------------- comparison --

std::string where(const SourceMap& spans, Span span) {
  const SourceRange* range = spans.find(span);
  if (!range) return span.is_call_site() ? "call" : "#" + std::to_string(span.bits);
  return std::to_string(range->start.line) + ":" + std::to_string(range->start.column);
}

// A tree as in the token dump; with `handles`, spans show their handles
// too (doc-comment tokens share one position).
std::string describe(const TokenTree& t, const SourceMap& spans, bool handles = false) {
  auto at = [&](Span span) {
    return " @" + where(spans, span) + (handles ? " #" + std::to_string(span.bits) : std::string());
  };
  switch (t.kind) {
    case TokenKind::Ident:
      return "ident " + std::string(t.raw ? "r#" : "") + std::string(t.text) + at(t.span);
    case TokenKind::Punct:
      return std::string("punct ") + t.punct + at(t.span);
    case TokenKind::Literal:
      return "literal " + std::string(t.text) + at(t.span);
    case TokenKind::Group: {
      static constexpr const char* kOpen[] = {"(", "[", "{", "none"};
      return std::string("group ") + kOpen[static_cast<int>(t.delimiter)] + at(t.span) + " open" + at(t.open) +
             " close" + at(t.close) + " (" + std::to_string(t.descendants) + " inside)";
    }
  }
  return "?";
}

// Equal but for spacing.
bool same_tree(const TokenTree& a, const TokenTree& b) {
  if (a.kind != b.kind || a.span != b.span) return false;
  switch (a.kind) {
    case TokenKind::Ident: return a.text == b.text && a.raw == b.raw;
    case TokenKind::Punct: return a.punct == b.punct;
    case TokenKind::Literal: return a.text == b.text;
    case TokenKind::Group:
      return a.delimiter == b.delimiter && a.open == b.open && a.close == b.close && a.descendants == b.descendants;
  }
  return false;
}

// Index of the first tree where the two flat streams differ, or -1.
long first_difference(TokenSlice expected, TokenSlice printed) {
  uint32_t n = std::min(expected.size, printed.size);
  for (uint32_t i = 0; i < n; ++i)
    if (!same_tree(expected[i], printed[i])) return i;
  return expected.size == printed.size ? -1 : static_cast<long>(n);
}

// The item's trees without the colon of a type parameter that has no bounds
// (`<T:>`), which the printer leaves out. The parameter list's siblings are
// top-level trees of the item, so no group's size changes.
std::vector<TokenTree> without_bare_colons(TokenSlice item, uint32_t params) {
  std::vector<uint32_t> sib;
  for (uint32_t i = 0; i < item.size; i = item[i].next(i)) sib.push_back(i);
  size_t first = std::find(sib.begin(), sib.end(), params) - sib.begin();
  std::vector<bool> drop(item.size, false);
  int depth = 0;
  for (size_t k = first; k < sib.size(); ++k) {
    const TokenTree& t = item[sib[k]];
    if (t.is_punct('<')) ++depth;
    bool arrow = item[sib[k - 1]].is_punct('-') && item[sib[k - 1]].spacing == Spacing::Joint;
    if (t.is_punct('>') && !arrow && --depth == 0) break;
    if (depth != 1 || !t.is_punct(':') || k + 1 >= sib.size()) continue;
    const TokenTree& next = item[sib[k + 1]];
    bool type_param = item[sib[k - 1]].kind == TokenKind::Ident && !item[sib[k - 2]].is_punct('\'');
    if (type_param && (next.is_punct(',') || next.is_punct('=') || next.is_punct('>'))) drop[sib[k]] = true;
  }
  std::vector<TokenTree> out;
  for (uint32_t i = 0; i < item.size; ++i)
    if (!drop[i]) out.push_back(item[i]);
  return out;
}

// The item's trees as the printer writes them when lifetime arguments come
// first: in every angle-bracketed argument list the lifetime arguments, then
// the others, each with the comma written after it, and a call-site comma
// after the last lifetime when it had none and others follow. The generic
// parameter list (the `<` at `params`) is left alone.
class LifetimesFirst {
 public:
  explicit LifetimesFirst(const TokenTree* params) : params_(params) {}

  void level(TokenSlice trees, std::vector<TokenTree>& out) const {
    std::vector<uint32_t> sib;
    for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) sib.push_back(i);
    for (size_t k = 0; k < sib.size(); ++k) {
      const TokenTree& t = trees[sib[k]];
      size_t close = opens_args(trees, sib, k) ? matching_close(trees, sib, k) : 0;
      if (close) {
        out.push_back(t);
        arguments(trees, sib, k + 1, close, out);
        out.push_back(trees[sib[close]]);
        k = close;
      } else if (t.kind == TokenKind::Group) {
        size_t header = out.size();
        out.push_back(t);
        level(trees.group_contents(sib[k]), out);
        out[header].descendants = static_cast<uint32_t>(out.size() - header - 1);
      } else {
        out.push_back(t);
      }
    }
  }

 private:
  bool opens_args(TokenSlice trees, const std::vector<uint32_t>& sib, size_t k) const {
    const TokenTree& t = trees[sib[k]];
    if (!t.is_punct('<') || k == 0 || &t == params_) return false;
    const TokenTree& before = trees[sib[k - 1]];
    return before.kind == TokenKind::Ident || before.is_punct(':');
  }

  static bool closes(TokenSlice trees, const std::vector<uint32_t>& sib, size_t m) {
    const TokenTree& before = trees[sib[m - 1]];
    return trees[sib[m]].is_punct('>') && !(before.is_punct('-') && before.spacing == Spacing::Joint);
  }

  static size_t matching_close(TokenSlice trees, const std::vector<uint32_t>& sib, size_t k) {
    int depth = 0;
    for (size_t m = k; m < sib.size(); ++m) {
      if (trees[sib[m]].is_punct('<')) ++depth;
      if (closes(trees, sib, m) && --depth == 0) return m;
    }
    return 0;
  }

  // The arguments between siblings `first` and `close`.
  void arguments(TokenSlice trees, const std::vector<uint32_t>& sib, size_t first, size_t close,
                 std::vector<TokenTree>& out) const {
    std::vector<std::vector<TokenTree>> lifetimes, others;
    size_t start = first;
    int depth = 0;
    for (size_t m = first; m < close; ++m) {
      const TokenTree& t = trees[sib[m]];
      if (t.is_punct('<')) ++depth;
      if (closes(trees, sib, m)) --depth;
      bool comma = depth == 0 && t.is_punct(',');
      if (!comma && m + 1 < close) continue;
      TokenSlice arg{trees.data + sib[start], trees[sib[m]].next(sib[m]) - sib[start]};
      std::vector<TokenTree> written;
      level(arg, written);
      bool lifetime = written.size() >= 2 && written[0].is_punct('\'') && written[1].kind == TokenKind::Ident &&
                      (written.size() == 2 || (written.size() == 3 && written[2].is_punct(',')));
      (lifetime ? lifetimes : others).push_back(std::move(written));
      start = m + 1;
    }
    for (const auto& arg : lifetimes) out.insert(out.end(), arg.begin(), arg.end());
    if (!lifetimes.empty() && !others.empty() && !lifetimes.back().back().is_punct(','))
      out.push_back(TokenTree::punctuation(',', Spacing::Alone, Span::call_site()));
    for (const auto& arg : others) out.insert(out.end(), arg.begin(), arg.end());
  }

  const TokenTree* params_;
};

// Every `'` is joint and followed, in its own group, by an identifier.
const TokenTree* bad_apostrophe(TokenSlice trees) {
  for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) {
    const TokenTree& t = trees[i];
    if (t.kind == TokenKind::Group) {
      if (const TokenTree* bad = bad_apostrophe(trees.group_contents(i))) return bad;
    } else if (t.is_punct('\'')) {
      if (t.spacing != Spacing::Joint || i + 1 >= trees.size || trees[i + 1].kind != TokenKind::Ident) return &t;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- files --

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The source lines an item covers, for the report.
std::string item_text(std::string_view source, const SourceMap& spans, TokenSlice item) {
  const SourceRange* first = spans.find(item[0].span);
  const TokenTree& last_tree = item[item.size - 1];
  const SourceRange* last = spans.find(last_tree.kind == TokenKind::Group ? last_tree.close : last_tree.span);
  if (!first || !last) return {};
  std::string out;
  uint32_t line = 1;
  size_t i = 0;
  while (i < source.size() && line <= last->end.line) {
    size_t eol = source.find('\n', i);
    if (eol == std::string_view::npos) eol = source.size();
    if (line >= first->start.line) out.append("    ").append(source.substr(i, eol - i)).push_back('\n');
    i = eol + 1;
    ++line;
  }
  return out;
}

// ---------------------------------------------------------- expansion --

void token_text(TokenSlice trees, const SourceMap& spans, std::string& out) {
  // In the order of `Delimiter`: parentheses, brackets, braces, none.
  static constexpr const char* kOpen[] = {"(", "[", "{", "(/*none*/"};
  static constexpr const char* kClose[] = {")", "]", "}", "/*none*/)"};
  for (uint32_t i = 0; i < trees.size; i = trees[i].next(i)) {
    const TokenTree& t = trees[i];
    const size_t delimiter = static_cast<size_t>(t.delimiter);
    switch (t.kind) {
      case TokenKind::Ident: out.append(t.raw ? "r#" : "").append(t.text); break;
      case TokenKind::Punct: out.push_back(t.punct); break;
      case TokenKind::Literal: out.append(t.text); break;
      case TokenKind::Group: out.append(kOpen[delimiter]); break;
    }
    if (!t.span.is_call_site()) out.append("@").append(where(spans, t.span));
    if (t.kind == TokenKind::Group) {
      out.push_back(' ');
      token_text(trees.group_contents(i), spans, out);
      out.append(kClose[delimiter]);
    }
    if (!(t.kind == TokenKind::Punct && t.spacing == Spacing::Joint)) out.push_back(' ');
  }
}

// The derive's output for the item, or its error, as one line.
std::string expansion_text(const DeriveInput& input, const SourceMap& spans) {
  Arena arena;
  TokenStream impl;
  Error error;
  if (tetherable_derive_impl(input, arena, impl, error) != Outcome::Impl)
    return "error: " + std::string(error.messages.front().text.view());
  std::string out;
  token_text(impl.slice(), spans, out);
  return out;
}

// The item with an attribute selecting the manual-covariance form added.
DeriveInput with_manual_attribute(const DeriveInput& input, const TokenStream& argument, Arena& arena) {
  Attribute manual;
  manual.args_kind = AttrArgsKind::Delimited;
  manual.args = argument.slice();
  Scratch<Attribute> attrs;
  for (const Attribute& attr : input.attrs) attrs.push_back(attr);
  attrs.push_back(manual);
  DeriveInput out = input;
  out.attrs = List<Attribute>::copy_of(arena, attrs);
  return out;
}

void print_expansions(TokenSlice slice, const SourceMap& spans, const std::string& at) {
  Arena arena;
  Error error;
  const DeriveInput* input = parse_derive_input(slice, arena, error);
  std::printf("== %s\n", at.c_str());
  if (!input) {
    std::printf("parse error\n");
    return;
  }
  TokenStream argument;
  argument.push(TokenTree::ident("prove_covariance_manually", Span::call_site()));
  std::printf("default: %s\n", expansion_text(*input, spans).c_str());
  std::printf("manual: %s\n", expansion_text(with_manual_attribute(*input, argument, arena), spans).c_str());
}

class Checker {
 public:
  explicit Checker(const Options& options) : options_(options) {}

  Tally check_library(const fs::path& dir) {
    Tally tally;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() == ".rs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string shown = (dir.filename() / file.lexically_relative(dir)).string();
      check_file(file, shown, tally);
    }
    return tally;
  }

  size_t failures_shown() const { return shown_; }

 private:
  void check_file(const fs::path& path, const std::string& shown, Tally& tally) {
    ++tally.files;
    std::string source = read_file(path);
    Arena arena;
    TokenStream tokens;
    SourceMap spans;
    LexError error;
    if (!lex(source, arena, tokens, spans, error)) {
      ++tally.lex_failures;
      report(shown + ":" + std::to_string(error.pos.line) + ":" + std::to_string(error.pos.column) +
             ": lex error: " + error.message);
      return;
    }
    for (const ItemRange& item : Scanner(tokens.trees, options_.macro_inputs).scan()) {
      TokenSlice slice{tokens.trees.data() + item.begin, item.end - item.begin};
      bool macro_fragment = std::any_of(slice.begin(), slice.end(), [](const TokenTree& t) { return t.is_punct('$'); });
      if (macro_fragment) {
        ++tally.skipped;
        continue;
      }
      std::string at = shown + ":" + where(spans, tokens.trees[item.keyword].span) + ": " +
                       std::string(tokens.trees[item.keyword].text) + " " +
                       std::string(tokens.trees[item.keyword + 1].text);
      if (options_.trace) std::fprintf(stderr, "%s\n", at.c_str());
      if (options_.expand) {
        print_expansions(slice, spans, at);
        continue;
      }
      const TokenTree* after_name = &tokens.trees[item.keyword + 2];
      const TokenTree* params = item.keyword + 2 < item.end && after_name->is_punct('<') ? after_name : nullptr;
      std::string problem = check_item(slice, params, spans, tally);
      if (problem.empty()) {
        ++tally.passed;
        continue;
      }
      ++tally.failed;
      std::string text = options_.show_text ? "\n" + item_text(source, spans, slice) : "";
      report(at + ": " + problem + text);
    }
  }

  // An empty string when the item round-trips; else what went wrong.
  std::string check_item(TokenSlice slice, const TokenTree* params, const SourceMap& spans, Tally& tally) {
    Arena arena;
    Error error;
    TokenStream printed;
    try {
      DeriveInput* input = parse_derive_input(slice, arena, error);
      if (!input) {
        if (error.empty()) return "parse failed without a message";
        const Message& m = error.messages.front();
        return "parse error at " + where(spans, m.start) + ": " + std::string(m.text.view());
      }
      print(*input, printed);
    } catch (const std::exception& e) {
      return std::string("exception: ") + e.what();
    }
    if (const TokenTree* bad = bad_apostrophe(printed.slice()))
      return "printed apostrophe not joint to an identifier: " + describe(*bad, spans);
    long diff = first_difference(slice, printed.slice());
    if (diff < 0) return {};
    std::vector<TokenTree> trimmed;
    if (params) trimmed = without_bare_colons(slice, static_cast<uint32_t>(params - slice.data));
    TokenSlice normal = params ? TokenSlice{trimmed.data(), static_cast<uint32_t>(trimmed.size())} : slice;
    std::vector<TokenTree> reordered;
    LifetimesFirst(params ? normal.data + (params - slice.data) : nullptr).level(normal, reordered);
    if (first_difference({reordered.data(), static_cast<uint32_t>(reordered.size())}, printed.slice()) < 0) {
      ++tally.normalised;
      return {};
    }
    auto describe_at = [&](TokenSlice trees, bool handles) {
      return diff < static_cast<long>(trees.size) ? describe(trees[static_cast<uint32_t>(diff)], spans, handles)
                                                  : std::string("nothing");
    };
    bool handles = describe_at(slice, false) == describe_at(printed.slice(), false);
    std::string dumps;
    if (options_.dump)
      dumps = "\n  expected:\n" + dump_tokens(slice, spans) + "  printed:\n" + dump_tokens(printed.slice(), spans);
    return "printed " + std::to_string(printed.size()) + " trees for " + std::to_string(slice.size) +
           "; first difference at tree " + std::to_string(diff) + ": expected " + describe_at(slice, handles) +
           ", printed " + describe_at(printed.slice(), handles) + dumps;
  }

  void report(const std::string& line) {
    if (shown_++ < options_.max_failures) std::printf("FAIL %s\n", line.c_str());
  }

  const Options& options_;
  size_t shown_ = 0;
};

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--max-failures" && i + 1 < argc) {
      options.max_failures = std::stoul(argv[++i]);
    } else if (arg == "--show-text") {
      options.show_text = true;
    } else if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "--macro-inputs") {
      options.macro_inputs = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--expand") {
      options.expand = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return false;
    } else {
      options.libraries.emplace_back(arg);
    }
  }
  return !options.libraries.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--max-failures N] [--show-text] [--dump] [--trace] [--macro-inputs] [--expand] DIR...\n", argv[0]);
    return 2;
  }
  Checker checker(options);
  Tally total;
  std::vector<std::pair<std::string, Tally>> rows;
  for (const fs::path& dir : options.libraries) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      std::fprintf(stderr, "%s: not a directory\n", dir.c_str());
      return 2;
    }
    Tally t = checker.check_library(dir);
    rows.emplace_back(dir.filename().string(), t);
    total.files += t.files;
    total.lex_failures += t.lex_failures;
    total.passed += t.passed;
    total.normalised += t.normalised;
    total.failed += t.failed;
    total.skipped += t.skipped;
  }
  if (checker.failures_shown() > options.max_failures)
    std::printf("(%zu more failures not shown)\n", checker.failures_shown() - options.max_failures);
  for (const auto& [name, t] : rows) {
    std::printf("%-28s %5zu files %5zu passed %4zu failed", name.c_str(), t.files, t.passed, t.failed);
    if (t.skipped) std::printf("  %zu with $ skipped", t.skipped);
    if (t.normalised) std::printf("  %zu normalised", t.normalised);
    if (t.lex_failures) std::printf("  %zu files failed to lex", t.lex_failures);
    std::printf("\n");
  }
  if (total.lex_failures) std::printf("corpus: %zu of %zu files failed to lex\n", total.lex_failures, total.files);
  std::printf("corpus: %zu items from %zu libraries passed, %zu failed\n", total.passed, rows.size(), total.failed);
  return total.failed == 0 && total.lex_failures == 0 ? 0 : 1;
}
