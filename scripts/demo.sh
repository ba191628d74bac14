#!/usr/bin/env bash
# Builds the core and the expander, then shows the derive on the bundled example.
# Run as root on Debian, it first installs the packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target tether-expand
build/tether-expand --all examples/showcase.rs
