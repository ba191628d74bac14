// tether-expand: runs the derive outside the compiler on a Rust file and
// shows what it writes, as Rust text or as the canonical token dump.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "derive/derive.h"
#include "items.h"
#include "pretty.h"
#include "rustfmt.h"
#include "source.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "source/dump.h"
#include "source/lexer.h"

namespace tether::cli {

namespace {

constexpr const char* kUsage =
    "usage: tether-expand [--all] [--tokens | --rustfmt] FILE\n"
    "       tether-expand --reprint FILE\n"
    "       tether-expand --version\n";

constexpr const char* kHelp =
    "Expands #[derive(Tetherable)] outside the compiler. FILE may be `-` for standard input.\n"
    "\n"
    "  FILE            the impl for the one item that FILE holds, as Rust\n"
    "  --all FILE      the impls for every item in FILE that derives Tetherable, wherever it\n"
    "                  stands outside macro calls; a derive in `cfg_attr` is taken to hold\n"
    "  --tokens        print the impl, or the compile error, as a token dump instead of Rust\n"
    "  --rustfmt       format the Rust with rustfmt when it is on PATH\n"
    "  --reprint FILE  parse the item in FILE and print it again as a token dump\n"
    "  --version       print the version\n";

struct Options {
  bool reprint = false;
  bool all = false;
  bool tokens = false;
  bool rustfmt = false;
  bool help = false;
  bool version = false;
  std::string path;
};

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "error: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// 0 when the options are usable, else the exit status of a usage error.
int parse_options(int argc, char** argv, Options& options) {
  bool have_path = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--reprint") {
      options.reprint = true;
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--tokens") {
      options.tokens = true;
    } else if (arg == "--rustfmt") {
      options.rustfmt = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-V" || arg == "--version") {
      options.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage_error("unknown option `" + std::string(arg) + "`");
    } else if (have_path) {
      return usage_error("more than one FILE given");
    } else {
      options.path = arg;
      have_path = true;
    }
  }
  if (options.help || options.version) return 0;
  if (!have_path) return usage_error("no FILE given");
  if (options.reprint && (options.all || options.tokens || options.rustfmt)) {
    return usage_error("--reprint takes no other option");
  }
  if (options.tokens && options.rustfmt) return usage_error("--tokens and --rustfmt exclude each other");
  return 0;
}

// The file, lexed; with the text that its tokens point into.
struct Lexed {
  SourceFile file;
  Arena arena;
  TokenStream tokens;
  SourceMap spans;
};

bool load(const std::string& path, Lexed& lexed) {
  std::string problem;
  if (!read_source(path, lexed.file, problem)) {
    std::fprintf(stderr, "error: %s\n", problem.c_str());
    return false;
  }
  SourcePos bad;
  if (find_invalid_utf8(lexed.file.text, bad)) {
    std::fprintf(stderr, "error: the input is not valid UTF-8\n --> %s:%u:%u\n\n", lexed.file.name.c_str(), bad.line,
                 bad.column + 1);
    return false;
  }
  LexError error;
  if (!lex(lexed.file.text, lexed.arena, lexed.tokens, lexed.spans, error)) {
    print_diagnostic(stderr, lexed.file, error.message, Location{true, SourceRange{error.pos, error.pos}});
    return false;
  }
  return true;
}

// Where a span is reported: its place in the file, or for the call site the
// derive attribute (as rustc reports it), or else the end of the file.
Location locate(const Lexed& lexed, Span span, Span call_site) {
  if (const SourceRange* range = lexed.spans.find(span)) return location_of(range);
  if (const SourceRange* range = lexed.spans.find(call_site)) return location_of(range);
  return end_of(lexed.file.text);
}

// Each message of `error` as rustc shows it; a message at the call site is
// shown at `call_site`.
void report(const Lexed& lexed, const Error& error, Span call_site) {
  for (const Message& message : error.messages) {
    print_diagnostic(stderr, lexed.file, message.text.view(), locate(lexed, message.start, call_site));
  }
}

// A fault in the derive, or an exception from it, at the derive attribute
// and worded as the compiler shows it.
void report_internal_error(const Lexed& lexed, const Error& fault, Span derive_at) {
  const std::string text =
      "derive(Tetherable) internal error: " + std::string(fault.empty() ? "" : fault.messages[0].text.view());
  report(lexed, Error::at(derive_at, Text(text)), derive_at);
}

int reprint(Lexed& lexed) {
  Error error;
  const DeriveInput* item = parse_derive_input(lexed.tokens.slice(), lexed.arena, error);
  if (item == nullptr) {
    report(lexed, error, Span::call_site());
    return 1;
  }
  TokenStream printed;
  print(*item, printed);
  const std::string dump = dump_tokens(printed.slice(), lexed.spans);
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  return 0;
}

// The derive on one item: true with the impl in `output`, or false with
// the failure reported and, for `--tokens`, the compile-error tokens that
// the compiler would receive in `output`. A fault in the derive itself is
// reported at the derive as an internal error.
bool derive_item(const Options& options, Lexed& lexed, const DeriveItem& item, TokenStream& output) {
  Error error;
  Outcome outcome = Outcome::Fault;
  try {
    outcome = tetherable_derive(item.tokens.slice(), lexed.arena, output, error);
  } catch (const std::exception& exception) {
    output.trees.clear();
    error = Error::at(Span::call_site(), exception.what());
  }
  switch (outcome) {
    case Outcome::Impl: return true;
    case Outcome::Refused:
      report(lexed, error, item.derive_at);
      if (options.tokens) append_compile_error(error, lexed.arena, output);
      return false;
    case Outcome::Fault: report_internal_error(lexed, error, item.derive_at); return false;
  }
  return false;
}

// `// #[derive(Tetherable)] on `Name`, FILE:LINE`, and for a derive inside
// `cfg_attr`s `, as if `PRED` held` (`PRED` and `PRED` for nested ones).
std::string header_comment(const Lexed& lexed, const DeriveItem& item) {
  std::string comment = "// #[derive(Tetherable)] on `" + std::string(item.name) + "`";
  if (const SourceRange* range = lexed.spans.find(item.derive_at)) {
    comment += ", " + lexed.file.name + ":" + std::to_string(range->start.line);
  }
  for (size_t i = 0; i < item.predicates.size(); ++i) {
    std::string predicate = pretty_rust(item.predicates[i]);
    while (!predicate.empty() && predicate.back() == '\n') predicate.pop_back();
    comment += (i == 0 ? ", as if `" : " and `") + predicate + "`";
  }
  if (!item.predicates.empty()) comment += " held";
  return comment + "\n";
}

// Whether the file holds an item deriving Tetherable besides other tokens.
bool holds_more_than_one_item(Lexed& lexed, const DeriveItem& whole) {
  const std::vector<DeriveItem> items = find_derive_items(lexed.tokens.slice(), lexed.arena);
  return items.size() > 1 || (items.size() == 1 && items.front().tokens.size() != whole.tokens.size());
}

int expand(const Options& options, Lexed& lexed) {
  std::vector<DeriveItem> items;
  if (options.all) {
    items = find_derive_items(lexed.tokens.slice(), lexed.arena);
    if (items.empty()) std::fprintf(stderr, "note: no item in %s derives Tetherable\n", lexed.file.name.c_str());
  } else {
    items.push_back(whole_file_item(lexed.tokens.slice()));
  }
  bool failed = false;
  std::string text;
  for (const DeriveItem& item : items) {
    TokenStream output;
    if (!derive_item(options, lexed, item, output)) {
      failed = true;
      if (options.tokens) text += dump_tokens(output.slice(), lexed.spans);
      continue;
    }
    if (options.tokens) {
      text += dump_tokens(output.slice(), lexed.spans);
      continue;
    }
    if (options.all) text += (text.empty() ? "" : "\n") + header_comment(lexed, item);
    text += pretty_rust(output.slice());
  }
  if (failed && !options.all && holds_more_than_one_item(lexed, items.front())) {
    std::fprintf(stderr, "note: %s is taken as one item; `--all` expands each item that derives Tetherable\n",
                 lexed.file.name.c_str());
  }
  if (options.rustfmt && !text.empty()) {
    std::string formatted;
    std::string note;
    if (format_with_rustfmt(text, formatted, note)) {
      text = std::move(formatted);
    } else {
      std::fprintf(stderr, "note: %s\n", note.c_str());
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return failed ? 1 : 0;
}

}  // namespace

int run(int argc, char** argv) {
  Options options;
  if (const int status = parse_options(argc, argv, options); status != 0) return status;
  if (options.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.version) {
    std::fputs("tether-expand " TETHER_VERSION "\n", stdout);
    return 0;
  }
  Lexed lexed;
  if (!load(options.path, lexed)) return 1;
  return options.reprint ? reprint(lexed) : expand(options, lexed);
}

}  // namespace tether::cli

int main(int argc, char** argv) { return tether::cli::run(argc, argv); }
