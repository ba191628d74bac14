#!/usr/bin/env bash
# Formats the C++ of core/, cli/ and tests/cpp with clang-format 14 and the
# .clang-format at the root, and the Rust of the workspace with rustfmt: what
# scripts/check.sh checks.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=$(command -v clang-format-14 || command -v clang-format) || {
  echo "format: no clang-format; on Debian: scripts/install-deps.sh ci" >&2
  exit 1
}
git ls-files -z 'core/*.cpp' 'core/*.h' 'cli/*.cpp' 'cli/*.h' 'tests/cpp/*.cpp' 'tests/cpp/*.h' | xargs -0 "$tool" -i
cargo fmt --all
