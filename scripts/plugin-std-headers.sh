#!/bin/sh
# The plug-in's units (core/tokens, syntax, derive, variants, abi) hold their
# texts in tether::StringView (core/tokens/string_view.h) instead of
# std::string_view, so that none of them reads <string_view>, the costliest
# standard header of their clean build. Re-applicable after a merge: it
# rewrites whatever uses of std::string_view those folders have, then
# formats them.
set -eu
cd "$(dirname "$0")/.."
files=$(grep -rl -e 'string_view' core/tokens core/syntax core/derive core/variants core/abi \
  --include='*.h' --include='*.cpp' | grep -v '^core/tokens/string_view.h$')
# shellcheck disable=SC2086
sed -i -e 's|#include <string_view>|#include "tokens/string_view.h"|' -e 's/std::string_view/tether::StringView/g' $files
scripts/format.sh
