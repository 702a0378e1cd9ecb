#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ and
# runs one target, or each in turn for "all", for that many seconds from its seeds in
# fuzz/corpus/TARGET and the regression inputs in fuzz/regressions/TARGET. New inputs the
# fuzzer finds go to build-fuzz/corpus/TARGET, never into the source tree. Fails on a crash, a
# sanitizer report, an input that runs longer than 10 s or a run that needs more than 2 GB;
# the input that did it is left in build-fuzz/artifacts/TARGET/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
targets=(parser script builtins debugger json csv)

if [ "$#" -lt 2 ]; then
    echo "usage: fuzz/run.sh TARGET|all SECONDS [libFuzzer options...]" >&2
    echo "targets: ${targets[*]}" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
if [ "$target" = all ]; then
    selected=("${targets[@]}")
else
    selected=("$target")
fi
for name in "${selected[@]}"; do
    if [[ ! " ${targets[*]} " == *" $name "* ]]; then
        echo "fuzz/run.sh: unknown target $name (targets: ${targets[*]})" >&2
        exit 2
    fi
done

"$root/scripts/install-deps"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
build=${OSTREL_FUZZ_BUILD:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DOSTREL_FUZZ=ON -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$build" --target "${selected[@]/#/fuzz_}"

# Leaks are looked for (a script's values must all be freed when its context ends, reference
# cycles included: fuzz/regressions/script/cycle-leak-*); OSTREL_FUZZ_LEAKS=0 turns that off.
leaks=${OSTREL_FUZZ_LEAKS:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=$leaks:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for name in "${selected[@]}"; do
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    seeds=()
    for folder in "$here/corpus/$name" "$here/regressions/$name"; do
        if [ -d "$folder" ]; then seeds+=("$folder"); fi
    done
    dictionary=()
    case $name in
    parser | script | debugger) dictionary=(-dict="$here/ostrel.dict") ;;
    esac
    echo "fuzz/run.sh: fuzzing $name for $seconds s" >&2
    # Scratch HOME and TMPDIR: nothing a target does may reach the real ones.
    scratch="$build/scratch/$name"
    mkdir -p "$scratch/home" "$scratch/tmp"
    (
        cd "$scratch"
        HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_CONFIG_HOME="$scratch/home/.config" \
            XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache" \
            XDG_RUNTIME_DIR="$scratch/tmp" XDG_DOCUMENTS_DIR="$scratch/home/Documents" \
            "$build/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
            -max_len=4096 -detect_leaks="$leaks" -print_final_stats=1 -artifact_prefix="$artifacts/" \
            "${dictionary[@]}" "$@" "$corpus" "${seeds[@]}"
    ) || {
        echo "fuzz/run.sh: $name failed; the input is in $artifacts" >&2
        exit 1
    }
done
