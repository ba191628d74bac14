#!/usr/bin/env bash
# The checks a change must pass besides the tests: Rust formatting, clippy,
# rustdoc, C++ formatting, the generated Unicode tables, and builds with the
# Rust versions the crates declare. .ci/run and the pre-commit hook
# (.githooks/pre-commit, enabled by scripts/install-hooks.sh) run it; every
# check runs, and the script fails if any of them did. scripts/format.sh
# fixes what the two formatting checks report. A check whose tool or data is
# missing fails and names what installs it; CI installs them all first
# (scripts/install-deps.sh ci).
set -uo pipefail
cd "$(dirname "$0")/.."

failed=()
check() {  # NAME COMMAND...
  local name=$1
  shift
  echo "check: $name" >&2
  "$@" || failed+=("$name")
}

# Says which tool or data a check lacks and what installs it; fails.
missing() {  # WHAT REMEDY
  echo "check: $1 is missing; $2" >&2
  return 1
}
deps_ci() { echo "scripts/install-deps.sh ci installs it (Debian's $1)"; }

# A cargo subcommand that rustup installs as a component of the toolchain.
cargo_component() {  # SUBCOMMAND COMPONENT ARGS...
  local subcommand=$1 component=$2
  shift 2
  cargo "$subcommand" --version >/dev/null 2>&1 ||
    missing "cargo $subcommand" "rustup component add $component installs it" || return 1
  cargo "$subcommand" "$@"
}

# The C++ files that scripts/format.sh formats, each as it would leave it.
clang_format() {
  local tool
  tool=$(command -v clang-format-14 || command -v clang-format) ||
    missing clang-format "$(deps_ci clang-format-14)" || return 1
  local file unformatted=()
  while IFS= read -r -d '' file; do
    "$tool" "$file" | cmp -s "$file" - || unformatted+=("$file")
  done < <(scripts/format.sh --cpp-files)
  [ ${#unformatted[@]} -eq 0 ] && return 0
  echo "not formatted (scripts/format.sh formats them): ${unformatted[*]}" >&2
  return 1
}

unicode_tables() {
  command -v python3 >/dev/null || missing python3 "$(deps_ci python3)" || return 1
  [ -f /usr/share/unicode/UnicodeData.txt ] ||
    missing "the Unicode Character Database (/usr/share/unicode)" "$(deps_ci unicode-data)" || return 1
  python3 core/source/gen_unicode_tables.py --check
}

# The standard headers that the plug-in's units read. Every unit of every
# user's clean build compiles them, so one more costs that build time
# (ARCHITECTURE.md, the compile-time rules); add one here only with a
# measurement of what it costs.
plugin_headers=" cstddef cstdint cstdlib cstring exception new stddef.h stdint.h type_traits "

# Every standard header that a source of the plug-in's folders (the
# "core/NAME/**" lines of Cargo.toml) includes is one of plugin_headers.
plugin_standard_headers() {
  local folders line header status=0
  folders=$(sed -n 's#^ *"\(core/[^/"]*\)/\*\*",\{0,1\}$#\1#p' Cargo.toml)
  while IFS= read -r line; do
    header=${line#*#include <}
    header=${header%%>*}
    case "$plugin_headers" in
      *" $header "*) ;;
      *)
        echo "${line%%:*}: <$header> is read by no other plug-in unit; see the compile-time rules in ARCHITECTURE.md" >&2
        status=1
        ;;
    esac
  done < <(git grep -n '^ *# *include *<' -- $folders)
  return $status
}

# The declared rust-version of a Cargo.toml, e.g. 1.63.
rust_version() { sed -n 's/^rust-version = "\(.*\)"$/\1/p' "$1" | head -n 1; }

# A rustc of that version: Debian's or a rustup toolchain's.
rustc_of_version() {
  local rustc
  for rustc in /usr/bin/rustc /usr/lib/rust-*/bin/rustc "${RUSTUP_HOME:-$HOME/.rustup}"/toolchains/*/bin/rustc; do
    [ -x "$rustc" ] || continue
    case "$("$rustc" --version 2>/dev/null)" in
      "rustc $1."* | "rustc $1 "*) echo "$rustc"; return 0 ;;
    esac
  done
  return 1
}

# The runtime without its derive has no dependency and no build script, so
# rustc alone builds it, with std and without.
runtime_at_its_version() {
  local version rustc out
  version=$(rust_version runtime/Cargo.toml)
  if ! rustc=$(rustc_of_version "$version"); then
    echo "check: no rustc $version here; the runtime's rust-version is not checked" >&2
    return 0
  fi
  out=$(mktemp -d)
  "$rustc" --edition 2021 --crate-type lib --crate-name tether --cap-lints allow --cfg 'feature="std"' \
    --out-dir "$out" runtime/src/lib.rs &&
    "$rustc" --edition 2021 --crate-type lib --crate-name tether --cap-lints allow --out-dir "$out" runtime/src/lib.rs
  local status=$?
  rm -rf "$out"
  return $status
}

# The derive needs cargo for its build script: the cargo beside a rustc of
# its version.
derive_at_its_version() {
  local version rustc
  version=$(rust_version Cargo.toml)
  if ! rustc=$(rustc_of_version "$version") || [ ! -x "$(dirname "$rustc")/cargo" ]; then
    echo "check: no rustc and cargo $version here; the derive's rust-version is not checked" >&2
    return 0
  fi
  RUSTC="$rustc" CARGO_TARGET_DIR=target/rust-version "$(dirname "$rustc")/cargo" build --offline -p tether-derive
}

# The lint flags of a strict user. The derive, its build script and the
# runtime are path dependencies of the user's crate, so their lints are not
# capped: each warning would stop that user's build.
strict_flags="-D warnings -W rust_2018_idioms -W missing_docs -W unreachable_pub -W unused_qualifications -W unused_crate_dependencies"

# A small user crate, made in a temporary folder, that derives and uses
# `Tethered`, built under those flags; then the runtime with all its features.
strict_user_build() {
  local crate status
  crate=$(mktemp -d)
  mkdir "$crate/src"
  cat >"$crate/Cargo.toml" <<TOML
[package]
name = "strict-user"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
tether = { path = "$PWD/runtime" }

[workspace]
TOML
  cat >"$crate/src/lib.rs" <<'RUST'
//! A crate whose author builds with strict lint flags.

use tether::{Tetherable, Tethered};

/// The words of a text.
#[derive(Tetherable, Clone, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct Words<'x> {
    /// Each word.
    pub words: Vec<&'x str>,
}

/// Words with the text that they borrow.
pub type Text = Tethered<Words<'static>, String>;

/// Splits `text` at spaces.
pub fn parse(text: String) -> Text {
    Text::new(text, |text| Words { words: text.split(' ').collect() })
}
RUST
  RUSTFLAGS="$strict_flags" CARGO_TARGET_DIR="$PWD/target/strict-flags" \
    cargo build --offline --quiet --manifest-path "$crate/Cargo.toml"
  status=$?
  rm -rf "$crate"
  [ $status -eq 0 ] || return $status
  # The runtime's optional features, as a user who enables them builds them.
  RUSTFLAGS="$strict_flags" CARGO_TARGET_DIR="$PWD/target/strict-flags" \
    scripts/runtime-cargo.sh build --quiet --all-features
}

check "cargo fmt" cargo_component fmt rustfmt --all --check
check "clippy" cargo_component clippy clippy --offline --workspace --all-targets -- -D warnings
# The runtime is no member of the workspace: clippy lints it on its own.
check "clippy, runtime" scripts/runtime-cargo.sh clippy --all-targets --all-features -- -D warnings
check "clippy, runtime without std" scripts/runtime-cargo.sh clippy --no-default-features -- -D warnings
# One package at a time: cargo 1.95 panics when given both, the runtime being
# a dev-dependency of the derive and no member of the workspace.
check "rustdoc" env RUSTDOCFLAGS="-D warnings" cargo doc --offline --no-deps -p tether-derive
check "rustdoc, runtime" env RUSTDOCFLAGS="-D warnings" cargo doc --offline --no-deps -p tether
check "rustdoc, runtime's features" env RUSTDOCFLAGS="-D warnings" scripts/runtime-cargo.sh doc --no-deps --all-features
check "clang-format" clang_format
check "plug-in headers" plugin_standard_headers
check "Unicode tables" unicode_tables
check "runtime at its rust-version" runtime_at_its_version
check "derive at its rust-version" derive_at_its_version
check "a user's build under strict lint flags" strict_user_build

if [ ${#failed[@]} -ne 0 ]; then
  printf 'check: FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "check: all passed" >&2
