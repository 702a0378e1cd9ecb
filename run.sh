#!/usr/bin/env bash
# Builds the Release ostrel and runs it with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps"
cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$here/build-release" >/dev/null
if [ ! -x "$here/build-release/ostrel" ]; then
  echo "run.sh: the console program ostrel is not built yet" >&2
  exit 1
fi
exec "$here/build-release/ostrel" "$@"
