#!/usr/bin/env bash
# Makes git run the hooks in .githooks (the pre-commit hook runs
# scripts/check.sh) for this clone.
set -euo pipefail
cd "$(dirname "$0")/.."
git config core.hooksPath .githooks
echo "install-hooks: git now runs .githooks/pre-commit before each commit" >&2
