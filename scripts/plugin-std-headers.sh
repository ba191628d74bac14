#!/bin/sh
# Keeps standard headers that the plug-in's units (core/util, tokens, syntax,
# derive, variants, abi) can do without out of them, each of which costs
# every unit of the plug-in's clean build its parsing:
# - their texts are tether::StringView (core/util/string_view.h) instead
#   of std::string_view, and no unit reads <string_view>;
# - the length of a built-in array is taken by sizeof, not std::size from
#   <array>.
# Re-applicable after a merge: it rewrites whatever uses those folders have,
# then formats them.
set -eu
cd "$(dirname "$0")/.."
folders="core/util core/tokens core/syntax core/derive core/variants core/abi"
# shellcheck disable=SC2086
views=$(grep -rl -e 'string_view' $folders --include='*.h' --include='*.cpp' | grep -v '^core/util/string_view.h$' || true)
if [ -n "$views" ]; then
  # shellcheck disable=SC2086
  sed -i -e 's|#include <string_view>|#include "util/string_view.h"|' -e 's/std::string_view/tether::StringView/g' $views
fi
# shellcheck disable=SC2086
arrays=$(grep -rl -e '#include <array>' $folders --include='*.h' --include='*.cpp' || true)
for file in $arrays; do
  if ! grep -q 'std::array' "$file"; then
    sed -i -e '/^#include <array>$/{N;/^#include <array>\n$/d;s/^#include <array>\n//}' -e 's/std::size(\([A-Za-z_][A-Za-z0-9_]*\))/(sizeof \1 \/ sizeof \1[0])/g' "$file"
  fi
done
scripts/format.sh
