#!/usr/bin/env bash
# Runs the programs of bench/peers/ in ostrel, Lua 5.4, Python 3 and Tcl 8.6 side by side and
# prints the median wall times and ostrel's ratio to each peer.
#
# usage: bench/peers.sh [factor]
#   factor  size factor for every program (default 1); run at n and 4n to check linear cost
#   RUNS    timed rounds per program (default 3), after one warm-up run of each language
#   ONLY    space-separated program names to run (default: all)
#   CORE    the processor every run is held to (default: the last one this shell may use)
#
# Every run of every language is held to the same processor, and the languages take turns: a
# round runs each once, starting with a different one each round. On a shared machine the
# processors differ in speed, and so does one processor from one minute to the next; runs that
# wander between processors, or all runs of one language made in another minute than those of
# the next, compare machines rather than languages.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
factor="${1:-1}"
runs="${RUNS:-3}"
programs=(${ONLY:-fib loop append sort wordcount records lines jsonround maps bytes})
case "$factor" in
  '' | *[!0-9]* | 0) echo "peers.sh: the size factor must be a positive whole number" >&2; exit 2 ;;
esac

"$here/scripts/install-deps" --bench
cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$here/build-release" >/dev/null

# The interpreter itself, not a version manager's shim that would add its own start-up time.
python="$(python3 -c 'import sys; print(sys.executable)')"
ostrel=("$here/build-release/ostrel" -maxloopcount=2000000000)
declare -A command_of=(
  [ostrel]="${ostrel[*]}"
  [lua]="lua5.4"
  [python]="$python"
  [tcl]="tclsh"
)
declare -A extension_of=([ostrel]=ostrel [lua]=lua [python]=py [tcl]=tcl)
core="${CORE:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}"
case "$core" in
  '' | *[!0-9]*) echo "peers.sh: CORE must be a processor number" >&2; exit 2 ;;
esac
languages=(ostrel lua python tcl)

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
# The programs that write scratch files all write them here, on the same file system.
mkdir "$results/scratch"
export TMPDIR="$results/scratch"

for program in "${programs[@]}"; do
  # Every language must print the same line: otherwise the times compare different work.
  expected=""
  names=()
  commands=()
  for language in "${languages[@]}"; do
    script="$here/bench/peers/$program.${extension_of[$language]}"
    line="taskset -c $core ${command_of[$language]} $script $factor"
    output="$($line)"
    if [ -z "$expected" ]; then
      expected="$output"
    elif [ "$output" != "$expected" ]; then
      echo "peers.sh: $program.${extension_of[$language]} printed '$output', ostrel '$expected'" >&2
      exit 1
    fi
    names+=("$language")
    commands+=("$line")
  done
  # The runs that checked the output were the warm-up.
  echo "== $program x$factor: $expected" >&2
  count=${#commands[@]}
  for ((round = 0; round < runs; round++)); do
    turn=()
    for ((i = 0; i < count; i++)); do
      at=$(((round + i) % count))
      turn+=(--command-name "${names[$at]}" "${commands[$at]}")
    done
    hyperfine -N --runs 1 --export-json "$results/$program.$round.json" "${turn[@]}" >/dev/null
  done
done

"$python" - "$results" "$factor" "${programs[@]}" <<'EOF'
import glob
import json
import statistics
import sys

folder, factor, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
peers = ["lua", "python", "tcl"]
print(f"median wall time in ms, size factor {factor}")
header = ["program", "ostrel"] + peers + [f"ostrel/{p}" for p in peers]
print("".join(f"{h:>14}" for h in header))
for program in programs:
    times = {}
    for path in glob.glob(f"{folder}/{program}.*.json"):
        with open(path) as f:
            for r in json.load(f)["results"]:
                times.setdefault(r["command"], []).extend(r["times"])
    medians = {command: statistics.median(t) * 1000 for command, t in times.items()}
    row = [program, f"{medians['ostrel']:.0f}"]
    row += [f"{medians[p]:.0f}" for p in peers]
    row += [f"{medians['ostrel'] / medians[p]:.2f}" for p in peers]
    print("".join(f"{c:>14}" for c in row))
EOF
