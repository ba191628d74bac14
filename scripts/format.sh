#!/usr/bin/env bash
# Formats the C++ of core/, cli/ and tests/cpp with clang-format 14 and the
# .clang-format at the root, and the Rust of the workspace with rustfmt: what
# scripts/check.sh checks.
#   scripts/format.sh               format them
#   scripts/format.sh --cpp-files   list the C++ files it formats, NUL-separated
set -euo pipefail
cd "$(dirname "$0")/.."

cpp_files() { git ls-files -z 'core/*.cpp' 'core/*.h' 'cli/*.cpp' 'cli/*.h' 'tests/cpp/*.cpp' 'tests/cpp/*.h'; }
if [ "${1:-}" = --cpp-files ]; then
  cpp_files
  exit 0
fi

tool=$(command -v clang-format-14 || command -v clang-format) || {
  echo "format: no clang-format; scripts/install-deps.sh ci installs it (Debian's clang-format-14)" >&2
  exit 1
}
cpp_files | xargs -0 "$tool" -i
cargo fmt --all
