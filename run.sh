#!/usr/bin/env bash
# Builds the Release ostrel and runs it with the given arguments; without arguments it runs the
# example script examples/hello.ostrel. The build also makes the demonstration program, a window
# to type and run scripts in (with FLTK installed): start it with build-release/ostreldemo.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps"
cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$here/build-release" >/dev/null
if [ "$#" -eq 0 ]; then
  set -- "$here/examples/hello.ostrel"
fi
exec "$here/build-release/ostrel" "$@"
