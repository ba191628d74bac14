#!/usr/bin/env bash
# Instructions per derive, counted by callgrind (deterministic, unlike
# times on a shared machine). One crate of N items (four shapes in turn: a
# covariant struct of 7 fields, a lifetime-free generic struct, a covariant
# enum, a covariant struct with a type parameter) is checked by rustc under
# callgrind three ways: deriving with this derive, deriving with the
# syn-based derive of bench/syn-derive, and with the impls written out (by
# tether-expand) and no derive. Per derive: (derive - written out) / N.
# First the two derives' expansions are compared (rustc's expanded output,
# whitespace aside), so both count the same output.
#   bench/derive-cost.sh              N = 200
#   N=400 bench/derive-cost.sh
# The syn-based derive builds offline from Debian's packaged syn, quote and
# proc-macro2 (apt-get install librust-syn-dev librust-quote-dev
# librust-proc-macro2-dev). Work tree: build-bench/derive-cost.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-bench/derive-cost
n=${N:-200}
mkdir -p "$work/.cargo"
cp bench/syn-derive/cargo-config.toml "$work/.cargo/config.toml"
export CARGO_TARGET_DIR=$work/target

cmake -S . -B build-bench/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench/cmake --target tether-expand >/dev/null
expander=$root/build-bench/cmake/tether-expand

record() {
  printf "\n#[derive(Tetherable)]\npub struct Record%d<'src> {\n" "$1"
  printf "    pub name: &'src str,\n    pub parts: Vec<&'src str>,\n    pub title: Option<Cow<'src, str>>,\n"
  printf "    pub count: usize,\n    spans: [(&'src str, u32); 4],\n    raw: &'src [u8],\n"
  printf "    next: Option<Box<Record%d<'src>>>,\n}\n" "$1"
}
entry() {
  printf "\n#[derive(Tetherable)]\npub struct Entry%d<K: Ord + Clone, V = String> {\n" "$1"
  printf "    pub key: K,\n    pub values: Vec<(K, V)>,\n    pub limit: Option<usize>,\n    tags: [u8; 4],\n}\n"
}
shape() {
  printf "\n#[derive(Tetherable)]\npub enum Shape%d<'a> {\n" "$1"
  printf "    Unit,\n    Tuple(&'a str, u8),\n    Named { x: &'a [u8], y: Option<&'a str> },\n}\n"
}
pair() {
  printf "\n#[derive(Tetherable)]\npub struct Pair%d<'s, T: Clone> {\n" "$1"
  printf "    first: &'s T,\n    rest: Vec<&'s T>,\n}\n"
}
items() {
  printf '#![allow(dead_code)]\nuse std::borrow::Cow;\nuse tether_derive::Tetherable;\n'
  local shapes=(record entry shape pair)
  for ((i = 0; i < n; i++)); do "${shapes[i % 4]}" "$i"; done
}

# make_crate NAME [DERIVE_PATH DERIVE_PACKAGE]
make_crate() {
  local dir=$work/$1
  mkdir -p "$dir/src"
  {
    printf '[package]\nname = "%s"\nversion = "0.0.0"\nedition = "2021"\n\n' "$1"
    printf '[dependencies]\ntether = { path = "%s/runtime", default-features = false, features = ["std"] }\n' "$root"
    if [ $# -gt 1 ]; then printf 'tether-derive = { path = "%s", package = "%s" }\n' "$2" "$3"; fi
    printf '\n[workspace]\n'
  } >"$dir/Cargo.toml"
}

make_crate items-ours "$root" tether-derive
make_crate items-syn "$root/bench/syn-derive" syn-tether-derive
make_crate items-written
items >"$work/items-ours/src/lib.rs"
cp "$work/items-ours/src/lib.rs" "$work/items-syn/src/lib.rs"
{
  grep -v -e '^#\[derive(Tetherable)\]$' -e '^use tether_derive::Tetherable;$' "$work/items-ours/src/lib.rs"
  "$expander" --all "$work/items-ours/src/lib.rs"
} >"$work/items-written/src/lib.rs"

# rustc's command for the crate, as cargo runs it.
rustc_command() {
  (cd "$work/$1" && cargo check -q && touch src/lib.rs && cargo check -v 2>&1) |
    sed -n 's/^ *Running `\(.*\)`$/\1/p' | tail -n 1
}

# Instructions of one run of rustc on the crate.
instructions() {
  local command out=$work/callgrind.$1
  command=$(rustc_command "$1")
  (cd "$work/$1" && eval "valgrind --tool=callgrind --callgrind-out-file=$out $command" 2>/dev/null)
  sed -n 's/^totals: //p' "$out"
}

# A derive's expansions as rustc prints them, whitespace removed.
expanded() {
  (cd "$work/$1" && eval "RUSTC_BOOTSTRAP=1 $(rustc_command "$1") -Zunpretty=expanded" 2>/dev/null) |
    grep -v -e '^use tether_derive' -e '^#\[derive' | tr -d ' \n'
}
if [ "$(expanded items-ours)" != "$(expanded items-syn)" ]; then
  echo "the syn-based derive's output differs from this derive's" >&2
  exit 1
fi

ours=$(instructions items-ours)
syn=$(instructions items-syn)
written=$(instructions items-written)
echo "$(rustc --version); N = $n; instructions (callgrind)"
printf '%-14s %14s %12s\n' crate total "per derive"
for row in "tether-derive $ours" "syn-based $syn" "written-out $written"; do
  read -r name total <<<"$row"
  printf '%-14s %14d %12d\n' "$name" "$total" $(((total - written) / n))
done
echo "per derive, this derive / the syn-based one: $(echo "scale=3; ($ours - $written) / ($syn - $written)" | bc)"
