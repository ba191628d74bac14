// tether-expand as a user runs it: the built program (beside this test
// binary) on files and standard input, its output, diagnostics and exit
// status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "derive/derive.h"
#include "source/dump.h"
#include "test_support.h"

namespace tether {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Runs the built expander as a child process and checks what a user would see: exit status,
// standard output and standard error. Each test prepares an input, either a test-data file or a
// temporary one from `scratch`, and passes its path to `run`, which redirects the child's three
// streams to files and returns their contents with the status. Expected text comes from golden
// files, from literals with a placeholder for the path, or from running the derive in this
// process. The fixture skips its tests when the program is absent from the directory of the test
// binary, which is found through `/proc/self/exe`.
fs::path expander() { return fs::read_symlink("/proc/self/exe").parent_path() / "tether-expand"; }

// `status` is the exit code, or -1 if the child could not be started or did not exit normally, for
// example when a signal ended it.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the expander with `args`, `input` on standard input and, when
// `path` is given, PATH set to it.
Outcome run(const std::vector<std::string>& args, std::string_view input = "", const char* path = nullptr) {
  // The process id keeps parallel test processes apart. Calls within one process reuse the same
  // three names, so they must not overlap.
  const fs::path base = fs::path(::testing::TempDir()) / ("tether-expand-" + std::to_string(getpid()));
  const fs::path in = base.string() + ".in", out = base.string() + ".out", err = base.string() + ".err";
  // Files instead of pipes mean that neither side can block on a full pipe, however much the child
  // reads or writes.
  write_file(in, input);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string program = expander().string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The strings are all collected before any pointer to them is taken: a later `push_back` could
  // reallocate the vector and leave the pointers in `envp` dangling.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited PATH is dropped only when a replacement is given, so the child sees a single
    // PATH entry.
    if (path == nullptr || std::string_view(*e).substr(0, 5) != "PATH=") env_text.emplace_back(*e);
  }
  if (path != nullptr) env_text.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  Outcome result;
  pid_t child = 0;
  // `posix_spawn` takes the program's path as it stands and does not search PATH, so a replaced
  // PATH affects only what the expander itself looks up. A nonzero result means no child to wait
  // for, and `status` stays -1.
  if (posix_spawn(&child, program.c_str(), &files, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  result.out = read_file(out);
  result.err = read_file(err);
  for (const fs::path& file : {in, out, err}) fs::remove(file);
  return result;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(expander())) GTEST_SKIP() << "tether-expand is not built beside the tests";
  }

  // Writes `text` to a temporary file whose name starts with the process id, and returns its path.
  // The caller removes the file.
  fs::path scratch(std::string_view name, std::string_view text) {
    const fs::path file = fs::path(::testing::TempDir()) / (std::to_string(getpid()) + "-" + std::string(name));
    write_file(file, text);
    return file;
  }
};

// Derives at the top level and in nested modules, with other derives
// around them, as Rust text; golden items.out.
TEST_F(Cli, AllItemsAsRust) {
  const std::string input = (testing::test_data("cli") / "items.rs").string();
  const Outcome result = run({"--all", input});
  std::string text = result.out;
  // The output names the input by its full path, which depends on where the tests live; the golden
  // file holds the bare name instead.
  for (size_t at; (at = text.find(input)) != std::string::npos;) text.replace(at, input.size(), "items.rs");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  testing::expect_golden_file(testing::test_data("cli") / "items.out", text);
}

// `--tokens` prints the derive's output dump; `--reprint` gives back the
// tokens of a parsed item; `-` reads standard input.
TEST_F(Cli, DumpsOfTheOutputAndOfTheReprintedItem) {
  const fs::path item = testing::test_data("derive") / "covariant_struct.rs";
  // The expected dump comes from the derive run in this process, so this checks that the program
  // agrees with the library, not what the derive writes.
  testing::Source source(read_file(item));
  const testing::Derived derived = testing::derive(source.tokens.slice(), source.arena);
  const std::string expected = dump_tokens(derived.tokens.slice(), source.spans);
  EXPECT_EQ(run({"--tokens", item.string()}).out, expected);
  EXPECT_EQ(run({"--tokens", "-"}, read_file(item)).out, expected);

  const testing::Lexed lexed(read_file(item));
  ASSERT_TRUE(lexed.ok);
  const Outcome reprinted = run({"--reprint", item.string()});
  EXPECT_EQ(reprinted.status, 0) << reprinted.err;
  EXPECT_EQ(reprinted.out, lexed.dump());
}

// `--all` looks into every group that may hold items, but not into macro
// calls, and takes a `cfg_attr` around the derive to hold, naming its
// predicate; the attributes after the derive in it stay on the item.
TEST_F(Cli, AllFindsNestedItemsAndDerivesInCfgAttr) {
  // The expected headers below refer to lines of this text, so adding or moving a line here
  // changes them.
  const fs::path file = scratch("nested.rs",
                                "use tether_derive::Tetherable;\n"
                                "fn f() { let x = 1; #[derive(Tetherable)] struct InFn; }\n"
                                "const _: () = { #[derive(Tetherable)] enum InConst { A } };\n"
                                "impl X { fn g() { #[derive(Tetherable)] struct InImpl<'a>(&'a u8); } }\n"
                                "trait T { fn h() { if true { #[derive(Tetherable)] union InTrait { a: u8 } } } }\n"
                                "mod a { pub(crate) mod b { #[derive(Tetherable)] pub struct Deep; } }\n"
                                "m! { #[derive(Tetherable)] struct InMacro; }\n"
                                "macro_rules! n { () => { #[derive(Tetherable)] struct InRules; } }\n"
                                "#[cfg_attr(feature = \"x\", derive(Clone, Tetherable))]\n"
                                "struct Cfg;\n"
                                "#[cfg_attr(unix, cfg_attr(not(test), derive(Tetherable)))] struct Nested;\n"
                                "#[cfg_attr(any(), derive(Debug, Tetherable), tether(prove_covariance_manually))]\n"
                                "#[cfg_attr(other, allow(x))]\n"
                                "struct Manual<'x, T>(&'x T);\n");
  const Outcome result = run({"--all", file.string()});
  fs::remove(file);
  EXPECT_EQ(result.status, 0) << result.err;
  std::string headers;
  // Collects just the header line above each impl, in output order; the impls themselves are not
  // compared here.
  for (size_t at = 0; (at = result.out.find("// #[derive", at)) != std::string::npos; ++at) {
    headers += result.out.substr(at, result.out.find('\n', at) + 1 - at);
  }
  // `InMacro` and `InRules` are absent because they stand inside macro calls. The line is that of
  // the attribute holding the derive, not of the item: `Manual` is reported at 12 though its
  // `struct` is on 14. Nested predicates are listed from the outermost inwards.
  std::string expected =
      "// #[derive(Tetherable)] on `InFn`, FILE:2\n"
      "// #[derive(Tetherable)] on `InConst`, FILE:3\n"
      "// #[derive(Tetherable)] on `InImpl`, FILE:4\n"
      "// #[derive(Tetherable)] on `InTrait`, FILE:5\n"
      "// #[derive(Tetherable)] on `Deep`, FILE:6\n"
      "// #[derive(Tetherable)] on `Cfg`, FILE:9, as if `feature = \"x\"` held\n"
      "// #[derive(Tetherable)] on `Nested`, FILE:11, as if `unix` and `not(test)` held\n"
      "// #[derive(Tetherable)] on `Manual`, FILE:12, as if `any()` held\n";
  for (size_t at; (at = expected.find("FILE")) != std::string::npos;) expected.replace(at, 4, file.string());
  EXPECT_EQ(headers, expected);
  // `tether(prove_covariance_manually)` came out of the same `cfg_attr`.
  EXPECT_NE(result.out.find("::core::mem::transmute(self)"), std::string::npos) << result.out;
}

// With `--tokens`, an item that ends in a compile error gives the dump of
// the compile-error tokens, which is what the compiler receives, and the
// diagnostic beside it.
TEST_F(Cli, TokensOfACompileError) {
  const fs::path file = scratch("two.rs", "struct Two<'x, 'y>(&'x &'y u8);\n");
  const Outcome result = run({"--tokens", file.string()});
  fs::remove(file);
  EXPECT_EQ(result.status, 1);
  // Dump columns count from 0 and diagnostic columns from 1: the `<` after `struct Two` is 1:10
  // here, but would be column 11 in a diagnostic.
  EXPECT_EQ(result.out,
            "punct : joint @1:10\npunct : alone @1:10\nident core @1:10\npunct : joint @1:10\npunct : alone @1:10\n"
            "ident compile_error @1:10\npunct ! alone @1:10\ngroup { @1:10\n"
            "  literal \"derive(Tetherable) cannot have multiple lifetime parameters\" @1:10\nend }\n");
  // Only the first line is compared; the position and source excerpt after it are covered by
  // `ErrorsAsDiagnostics`.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            "error: derive(Tetherable) cannot have multiple lifetime parameters");
}

// A missing formatter is no failure: the status stays 0, the output equals that of a run without
// `--rustfmt`, and only a note goes to standard error.
TEST_F(Cli, RustfmtMissingFromPathLeavesTheTextUnformatted) {
  const fs::path item = testing::test_data("derive") / "free_unit.rs";
  const Outcome plain = run({item.string()});
  const Outcome result = run({"--rustfmt", item.string()}, "", "/nonexistent");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, "note: rustfmt is not on PATH; printing the output unformatted\n");
}

TEST_F(Cli, ErrorsAsDiagnostics) {
  struct Case {
    const char* source;
    const char* option;  // "" for none
    const char* err;
  };
  // Besides the messages, the cases fix the layout. A tab counts as one column but is shown as
  // four spaces, so `fn` is at 1:2 with its carets further right. Input that ends too early is
  // marked after the last newline, at 2:1. Invalid UTF-8 gets a position but no excerpt, and a
  // two-digit line number widens the margin.
  const Case cases[] = {
      {"#[derive(Tetherable)]\nstruct Two<'x, 'y>(&'x &'y u8);\n", "",
       "error: derive(Tetherable) cannot have multiple lifetime parameters\n --> FILE:2:11\n  |\n"
       "2 | struct Two<'x, 'y>(&'x &'y u8);\n  |           ^\n\n"},
      {"\tfn f() {}\n", "",
       "error: expected one of: `struct`, `enum`, `union`\n --> FILE:1:2\n  |\n1 |     fn f() {}\n  |     ^^\n\n"},
      {"\tfn f() {}\n", "--reprint",
       "error: expected one of: `struct`, `enum`, `union`\n --> FILE:1:2\n  |\n1 |     fn f() {}\n  |     ^^\n\n"},
      {"// empty\n", "",
       "error: unexpected end of input, expected one of: `struct`, `enum`, `union`\n --> FILE:2:1\n  |\n2 | \n"
       "  | ^\n\n"},
      {"struct S { a: \"open }\n", "",
       "error: unterminated double quote string\n --> FILE:1:15\n  |\n1 | struct S { a: \"open }\n"
       "  |               ^\n\n"},
      {"struct S\xff;\n", "", "error: the input is not valid UTF-8\n --> FILE:1:9\n\n"},
      {"\n\n\n\n\n\n\n\n\n#[derive(Tetherable)] enum E<'x, 'y> {}\n", "--all",
       "error: derive(Tetherable) cannot have multiple lifetime parameters\n  --> FILE:10:29\n   |\n"
       "10 | #[derive(Tetherable)] enum E<'x, 'y> {}\n   |                             ^\n\n"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const fs::path file = scratch("case" + std::to_string(index++) + ".rs", c.source);
    std::vector<std::string> args;
    // An empty option must be left out, since it would otherwise reach the program as an empty
    // argument.
    if (*c.option != '\0') args.push_back(c.option);
    args.push_back(file.string());
    const Outcome result = run(args);
    fs::remove(file);
    std::string expected = c.err;
    // One replacement is enough, as each expected text names the file once.
    expected.replace(expected.find("FILE"), 4, file.string());
    EXPECT_EQ(result.status, 1);
    // Without `--tokens`, a refused item leaves standard output empty; with it, the compile-error
    // tokens are still printed there.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expected);
  }
}

// Status 2 sets a wrong command line apart from refused input, which gives 1. The files named here
// are never created, so the arguments must be rejected before any file matters.
TEST_F(Cli, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--bogus", "x.rs"}, {"a.rs", "b.rs"}, {"--reprint", "--all", "a.rs"}, {"--tokens", "--rustfmt", "a.rs"},
  };
  for (const auto& args : cases) {
    const Outcome result = run(args);
    EXPECT_EQ(result.status, 2);
    // The leading newline in the searched text requires at least one line before the usage text.
    EXPECT_NE(result.err.find("\nusage: tether-expand "), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace tether
