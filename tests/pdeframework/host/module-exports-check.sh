#!/usr/bin/env bash
# Checks that a plug-in module exports its factory and nothing else: nm must
# read the module's dynamic symbol table, and the defined symbols in it must be
# exactly the one factory named.
#
#   module-exports-check.sh module.so QVCreate_ClassName
set -euo pipefail

module=$1
factory=$2

if ! symbols=$(nm -D --defined-only "$module"); then
  echo "FAIL: nm cannot read the dynamic symbols of $module"
  exit 1
fi
names=$(printf '%s\n' "$symbols" | awk 'NF { print $NF }')
if [ "$names" != "$factory" ]; then
  echo "FAIL: $module must export $factory and nothing else; it exports:"
  printf '%s\n' "${names:-(nothing)}"
  exit 1
fi
