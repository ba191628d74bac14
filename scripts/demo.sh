#!/usr/bin/env bash
# Builds the core and the expander, then shows the derive on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target tether-expand
build/tether-expand --all examples/showcase.rs
