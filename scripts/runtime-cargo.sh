#!/usr/bin/env bash
# Runs cargo on the runtime crate on its own, with any of its features, its
# optional dependencies taken from the crates that Debian packages
# (scripts/debian-crates.toml; scripts/install-deps.sh test installs them).
# From the workspace only its default features build: the runtime is no
# member of it (see Cargo.toml), so that its lock file lists no dependency.
#   scripts/runtime-cargo.sh [+TOOLCHAIN] COMMAND [ARGS...]
# e.g. scripts/runtime-cargo.sh test --all-features. CARGO_TARGET_DIR
# defaults to target/runtime.
set -euo pipefail
cd "$(dirname "$0")/.."

toolchain=()
case "${1:-}" in
  +*) toolchain=("$1"); shift ;;
esac
if [ $# -eq 0 ]; then
  echo "usage: scripts/runtime-cargo.sh [+TOOLCHAIN] COMMAND [ARGS...]" >&2
  exit 2
fi
command=$1
shift

registry=/usr/share/cargo/registry
for crate in bytes memmap2; do
  if ! compgen -G "$registry/$crate-[0-9]*" >/dev/null; then
    echo "runtime-cargo: Debian's $crate crate is missing from $registry (scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

export CARGO_TARGET_DIR=${CARGO_TARGET_DIR:-$PWD/target/runtime}
exec cargo "${toolchain[@]}" "$command" --manifest-path runtime/Cargo.toml \
  --config scripts/debian-crates.toml "$@"
