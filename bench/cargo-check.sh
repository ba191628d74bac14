#!/usr/bin/env bash
# The derive's share of a user's build. For each N, generates a crate with N
# items deriving Tetherable (half with one lifetime parameter, half with
# none, about 100 tokens each) and times `cargo check` of that crate twice:
# with this derive, and with a pass-through derive of the same name that
# returns an empty stream. The pass-through writes no impls, so the
# difference is the derive's whole share: expanding, plus checking the
# impls it writes. A third crate holds the same items with the impls
# written out as source (by tether-expand), no derive at all; it splits
# the share into expansion (derive - written out) and checking the impls
# (written out - pass-through). Dependencies are built first, not timed.
#   bench/cargo-check.sh              N = 100, 1000, 10000
#   bench/cargo-check.sh 500 5000     other sizes
# REPEAT (3) runs of each; the fastest is reported (this machine is shared, so
# slower runs measure the neighbours). Work tree: build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-bench/cargo-check
repeat=${REPEAT:-3}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1000 10000)

mkdir -p "$work"
export CARGO_TARGET_DIR=$work/target

cmake -S . -B build-bench/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench/cmake --target tether-expand >/dev/null
expander=$root/build-bench/cmake/tether-expand

# The pass-through derive: same crate name, same helper attribute, no output.
mkdir -p "$work/passthrough/src"
cat >"$work/passthrough/Cargo.toml" <<EOF
[package]
name = "tether-passthrough"
version = "0.0.0"
edition = "2021"

[lib]
name = "tether_derive"
proc-macro = true

[workspace]
EOF
cat >"$work/passthrough/src/lib.rs" <<'EOF'
extern crate proc_macro;
use proc_macro::TokenStream;

#[proc_macro_derive(Tetherable, attributes(tether))]
pub fn tetherable_derive(_input: TokenStream) -> TokenStream {
    TokenStream::new()
}
EOF

# The template derive: the expander's impls of one item of each kind, with
# the item's name substituted.
make_template_derive() {
  local dir=$work/template sample=$work/template-sample.rs
  mkdir -p "$dir/src"
  items 2 >"$sample"
  sed 's/^name = "tether-passthrough"/name = "tether-template"/' "$work/passthrough/Cargo.toml" >"$dir/Cargo.toml"
  {
    echo 'extern crate proc_macro;'
    echo 'use proc_macro::{TokenStream, TokenTree};'
    echo 'const WITH_LIFETIME: &str = r##"'
    "$expander" --all "$sample" | awk '/on `Record0`/ { on = 1; next } /on `Entry1`/ { on = 0 } on' |
      sed 's/\bRecord0\b/NAME/g'
    echo '"##;'
    echo 'const WITHOUT_LIFETIME: &str = r##"'
    "$expander" --all "$sample" | awk '/on `Entry1`/ { on = 1; next } on' | sed 's/\bEntry1\b/NAME/g'
    echo '"##;'
    cat <<'RUST'
#[proc_macro_derive(Tetherable, attributes(tether))]
pub fn tetherable_derive(input: TokenStream) -> TokenStream {
    let mut after_struct = false;
    let mut name = String::new();
    for tree in input {
        if let TokenTree::Ident(ident) = tree {
            let text = ident.to_string();
            if after_struct {
                name = text;
                break;
            }
            after_struct = text == "struct";
        }
    }
    let template = if name.starts_with("Record") { WITH_LIFETIME } else { WITHOUT_LIFETIME };
    template.replace("NAME", &name).parse().unwrap()
}
RUST
  } >"$dir/src/lib.rs"
}

# N items: even ones with a lifetime parameter, odd ones without.
items() {
  local n=$1
  echo "#![allow(dead_code)]"
  echo "use std::borrow::Cow;"
  echo "use tether_derive::Tetherable;"
  for ((i = 0; i < n; i++)); do
    if ((i % 2 == 0)); then
      cat <<EOF

/// A record borrowing from its source.
#[derive(Tetherable)]
pub struct Record$i<'src> {
    pub name: &'src str,
    pub parts: Vec<&'src str>,
    pub title: Option<Cow<'src, str>>,
    pub count: usize,
    spans: [(&'src str, u32); 4],
    raw: &'src [u8],
    next: Option<Box<Record$i<'src>>>,
}
EOF
    else
      cat <<EOF

/// A configuration entry.
#[derive(Tetherable)]
pub struct Entry$i<K: Ord + Clone, V = String> {
    pub key: K,
    pub values: Vec<(K, V)>,
    pub strict: bool,
    pub limit: Option<usize>,
    name: String,
    tags: [u8; 4],
    parent: Option<Box<Entry$i<K, V>>>,
}
EOF
    fi
  done
}

# make_crate NAME DERIVE_PATH DERIVE_PACKAGE N
make_crate() {
  local dir=$work/$1 derive=$2 package=$3 n=$4
  mkdir -p "$dir/src"
  cat >"$dir/Cargo.toml" <<EOF
[package]
name = "$1"
version = "0.0.0"
edition = "2021"

[dependencies]
tether = { path = "$root/runtime" }
tether-derive = { path = "$derive", package = "$package" }

[workspace]
EOF
  items "$n" >"$dir/src/lib.rs"
}

# The derive's items with their impls written out and no derive.
make_written_out() {
  local from=$work/$1/src/lib.rs dir=$work/$2
  make_crate "$2" "$work/passthrough" tether-passthrough 0
  { grep -v -e '^#\[derive(Tetherable)\]$' -e '^use tether_derive::Tetherable;$' "$from"
    "$expander" --all "$from"; } >"$dir/src/lib.rs"
}

now() { date +%s.%N; }

# Fastest wall time of REPEAT `cargo check` runs of the crate, in seconds.
time_check() {
  local dir=$work/$1 times=() start
  (cd "$dir" && cargo check --offline -q 2>&1) >/dev/null || { (cd "$dir" && cargo check --offline); exit 1; }
  for ((r = 0; r < repeat; r++)); do
    touch "$dir/src/lib.rs"
    start=$(now)
    (cd "$dir" && cargo check --offline -q)
    times+=("$(echo "$(now) - $start" | bc)")
  done
  printf "%s\n" "${times[@]}" | sort -n | head -n 1
}

make_template_derive
echo "cores: $(nproc); $(rustc --version); best of $repeat runs"
echo "times in s; per-item costs in us: share = derive - pass-through,"
echo "over_template = derive - template, expand = derive - written out,"
echo "check = written out - pass-through"
printf '%6s %8s %8s %8s %8s %8s %13s %8s %8s\n' N derive template written pass share_us over_template expand check
for n in "${sizes[@]}"; do
  make_crate "items-ours-$n" "$root" tether-derive "$n"
  make_crate "items-template-$n" "$work/template" tether-template "$n"
  make_crate "items-pass-$n" "$work/passthrough" tether-passthrough "$n"
  make_written_out "items-ours-$n" "items-written-$n"
  ours=$(time_check "items-ours-$n")
  template=$(time_check "items-template-$n")
  written=$(time_check "items-written-$n")
  pass=$(time_check "items-pass-$n")
  per_us() { echo "scale=1; ($1) * 1000000 / $n" | bc; }
  printf '%6d %8.3f %8.3f %8.3f %8.3f %8.1f %13.1f %8.1f %8.1f\n' "$n" "$ours" "$template" "$written" "$pass" \
    "$(per_us "$ours - $pass")" "$(per_us "$ours - $template")" "$(per_us "$ours - $written")" "$(per_us "$written - $pass")"
done
