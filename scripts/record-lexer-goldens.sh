#!/usr/bin/env bash
# Records tests/data/lexer/NAME.tokens from rustc: what rustc itself hands a
# derive for the item in NAME.rs, as the canonical token dump. These files
# check the lexer against the compiler, so they are written only here, never
# by the test runner's update flag.
#
# usage: scripts/record-lexer-goldens.sh [NAME.rs...]   (default: every input)
# RUSTC picks the compiler (default: rustc).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
rustc="${RUSTC:-rustc}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A derive that writes the canonical dump of its input to $TETHER_DUMP_OUT
# and expands to nothing. Lines are reported one lower: the scratch copy of
# an input has the derive attribute on a line of its own above the item.
cat >"$work/token_dump.rs" <<'RUST'
extern crate proc_macro;
use proc_macro::{Delimiter, Spacing, Span, TokenStream, TokenTree};
use std::fmt::Write;

fn position(span: Span) -> String {
    format!("@{}:{}", span.line() - 1, span.column() - 1)
}

fn dump(stream: TokenStream, depth: usize, out: &mut String) {
    let indent = "  ".repeat(depth);
    for tree in stream {
        match tree {
            TokenTree::Ident(ident) => {
                writeln!(out, "{indent}ident {ident} {}", position(ident.span())).unwrap()
            }
            TokenTree::Punct(punct) => {
                let spacing = match punct.spacing() {
                    Spacing::Joint => "joint",
                    Spacing::Alone => "alone",
                };
                let at = position(punct.span());
                writeln!(out, "{indent}punct {} {spacing} {at}", punct.as_char()).unwrap()
            }
            TokenTree::Literal(literal) => {
                writeln!(out, "{indent}literal {literal} {}", position(literal.span())).unwrap()
            }
            TokenTree::Group(group) => {
                let (open, close) = match group.delimiter() {
                    Delimiter::Parenthesis => ("(", ")"),
                    Delimiter::Bracket => ("[", "]"),
                    Delimiter::Brace => ("{", "}"),
                    Delimiter::None => ("none", "none"),
                };
                writeln!(out, "{indent}group {open} {}", position(group.span())).unwrap();
                dump(group.stream(), depth + 1, out);
                writeln!(out, "{indent}end {close}").unwrap();
            }
        }
    }
}

#[proc_macro_derive(Dump, attributes(tether))]
pub fn record(input: TokenStream) -> TokenStream {
    let mut out = String::new();
    dump(input, 0, &mut out);
    std::fs::write(std::env::var("TETHER_DUMP_OUT").unwrap(), out).unwrap();
    TokenStream::new()
}
RUST
"$rustc" --edition 2021 --crate-type proc-macro --crate-name token_dump \
  -o "$work/libtoken_dump.so" "$work/token_dump.rs"

if [ $# -eq 0 ]; then set -- "$root"/tests/data/lexer/*.rs; fi
for input in "$@"; do
  golden="${input%.rs}.tokens"
  copy="$work/$(basename "$input")"
  # rustc drops a leading byte-order mark, so the copy drops it too: the
  # columns of the first line count from after it either way.
  { echo '#[derive(::token_dump::Dump)]'; sed '1s/^\xEF\xBB\xBF//' "$input"; } >"$copy"
  rm -f "$work/out.tokens"
  # Name resolution and type errors come after the derive has run; they are
  # expected (the items name types that do not exist) and ignored.
  TETHER_DUMP_OUT="$work/out.tokens" "$rustc" --edition 2021 --crate-type lib --emit=metadata \
    --extern token_dump="$work/libtoken_dump.so" -o "$work/out.rmeta" "$copy" 2>"$work/errors" || true
  if [ ! -f "$work/out.tokens" ]; then
    echo "the derive did not run for $input:" >&2
    cat "$work/errors" >&2
    exit 1
  fi
  cp "$work/out.tokens" "$golden"
  echo "recorded ${golden#"$root"/}"
done
