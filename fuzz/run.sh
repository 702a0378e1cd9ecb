#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# fuzz/run.sh TARGET fixed [libFuzzer options...]
# fuzz/run.sh TARGET build
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ and
# runs one target, or each in turn for "all", from its seeds in fuzz/corpus/TARGET and the
# regression inputs in fuzz/regressions/TARGET.
# With SECONDS it searches for that long from a new random seed; the new inputs it finds go to
# build-fuzz/corpus/TARGET, never into the source tree, and the next search starts from them too.
# With "fixed" (the CI check) each target gets the same seed and its own fixed number of runs
# (fixedruns below, the seeds' own runs included), starts from the seeds and regression inputs
# alone, in the order of their names, and keeps what it finds only until the next fixed run: the
# inputs it tries, and so its verdict, depend on the commit alone, not on the machine's speed,
# the moment or earlier searches. Its compare-guided mutations are off, since the compared values
# include addresses, and it runs with address space randomisation off (setarch -R), since the
# engine's paths through containers keyed by address follow where its objects lie. The scripts'
# clock stands still at one moment in every mode and time zone (the fuzz context's): neither the
# hour of the run nor the zone changes a path, nor does the length of the environment (the
# targets are built without the stack-depth coverage, see CMakeLists.txt), the folder of the clone
# or of the build (the targets hold their source paths relative to the build folder, see
# fuzz/compile, a fixed run names no newly covered function, and the fuzzer runs in a folder
# whose path has the same length in every clone, below), the caller's environment (a fixed run
# has its own) or the stack limit (see below). fuzz/check-fixed shows it for the targets, with a
# second build, without the compiler cache, in a copy of the clone at a longer path.
# With "build" it only builds the target (or all of them): .ci/run builds ahead so.
# Fails on a crash, a sanitizer report, an input that runs longer than 10 s (60 s in a fixed
# check, so that a slow or busy machine's verdict is a fast one's too: a hang still fails it) or
# a run that needs more than 2 GB; the input that did it is left in build-fuzz/artifacts/TARGET/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
targets=(parser script builtins debugger json csv)
# The runs of a fixed check per target, the seeds' own included: about half a minute each on a
# busy machine, less on a quiet one.
declare -A fixedruns=([parser]=4000 [script]=4000 [builtins]=3000 [debugger]=2000 [json]=300000
    [csv]=300000)

if [ "$#" -lt 2 ]; then
    echo "usage: fuzz/run.sh TARGET|all SECONDS|fixed|build [libFuzzer options...]" >&2
    echo "targets: ${targets[*]}" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
if [ "$seconds" != fixed ] && [ "$seconds" != build ] && [[ ! "$seconds" =~ ^[0-9]+$ ]]; then
    echo "fuzz/run.sh: SECONDS must be a number of seconds, \"fixed\" or \"build\", not $seconds" >&2
    exit 2
fi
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
if [ "$seconds" = build ]; then exit 0; fi
build=$(cd "$build" && pwd)

# Leaks are looked for (a script's values must all be freed when its context ends, reference
# cycles included: fuzz/regressions/script/cycle-leak-*); OSTREL_FUZZ_LEAKS=0 turns that off.
leaks=${OSTREL_FUZZ_LEAKS:-1}
asanoptions=detect_leaks=$leaks:abort_on_error=1
ubsanoptions=print_stacktrace=1:halt_on_error=1
if [ "$seconds" = fixed ]; then
    # The sanitizers' options shape the heap (a smaller quarantine of freed blocks hands them
    # out again sooner, and builtins kept 366 inputs instead of 385) and the verdict: a fixed
    # run takes none from the environment.
    export ASAN_OPTIONS=$asanoptions UBSAN_OPTIONS=$ubsanoptions
else
    export ASAN_OPTIONS=${ASAN_OPTIONS:-$asanoptions}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-$ubsanoptions}
fi
fixedaddresses=()
slowest=10
# The length of the path of the folder the fuzzer runs in, whatever the clone's and the build's
# folders.
placewidth=1024
# Prints the folder path, padded with folders of a filler name to placewidth bytes; fails where
# path is already too long for that.
fixedwidth() {
    local path=$1 left filler
    if [ $((placewidth - ${#path})) -lt 2 ]; then
        echo "fuzz/run.sh: the build folder's path is too long to run the fuzzer in a folder" \
            "of $placewidth bytes: $path" >&2
        return 1
    fi
    while left=$((placewidth - ${#path})) && [ "$left" -gt 0 ]; do
        # No folder name may be longer than 255 bytes, and the last one needs one at least.
        filler=$((left - 1 > 200 ? 200 : left - 1))
        if [ "$left" -eq 202 ]; then filler=199; fi
        path+=/$(printf "%${filler}s" "" | tr ' ' x)
    done
    printf '%s' "$path"
}
for name in "${selected[@]}"; do
    # The fuzzer runs in an empty folder, "work", of a scratch folder that also holds its HOME
    # and TMPDIR (nothing a target does may reach the real ones), and is given every path
    # relative to it, through the links "../fuzz" to this folder and "../build" to the build
    # folder. Its arguments and the seed names it reads are so the same texts in every clone:
    # their lengths would otherwise move every later heap block, and the engine's tables keyed
    # by address take other paths with other addresses (the debugger target kept other inputs
    # in a clone at a longer path). The engine meets no link under the names a target gives it
    # (a link on a path's way makes the gate read its text, the clone's path), and the scratch
    # folder's path, the start of HOME's and TMPDIR's, has the same length in every clone.
    # Each run starts with them empty: a file left there by an earlier run or by hand is one a
    # script finds (a file under the script target's source name "fuzz" made __FILE__() an
    # absolute path, and a fixed run kept 146 inputs instead of 133).
    scratch=$(fixedwidth "$build/scratch/$name")
    rm -rf "${scratch:?}/work" "${scratch:?}/home" "${scratch:?}/tmp"
    mkdir -p "$scratch/work" "$scratch/home" "$scratch/tmp"
    rm -rf "$scratch/fuzz" "$scratch/build"
    ln -s "$here" "$scratch/fuzz"
    ln -s "$build" "$scratch/build"
    artifacts="$build/artifacts/$name"
    mkdir -p "$artifacts"
    seeds=()
    for folder in corpus regressions; do
        if [ -d "$here/$folder/$name" ]; then seeds+=("../fuzz/$folder/$name"); fi
    done
    if [ "$seconds" = fixed ]; then
        # A folder read in directory order would shuffle the seeds differently on each file
        # system: the seeds come as a list sorted by name.
        corpus="$build/fixed/$name"
        rm -rf "$corpus"
        mkdir -p "$corpus"
        (cd "$scratch/work" && find "${seeds[@]}" -type f) | LC_ALL=C sort | paste -sd, - \
            >"$build/fixed/$name.seeds"
        # Newly covered functions are not named: their source paths, texts of the build
        # folder's length where it is not the usual one, would move later heap blocks.
        search=(-seed=1 -runs="${fixedruns[$name]}" -use_cmp=0 -reload=0 -print_funcs=0
            -seed_inputs=@"../build/fixed/$name.seeds" "../build/fixed/$name")
        if setarch "$(uname -m)" -R true 2>/dev/null; then
            fixedaddresses=(setarch "$(uname -m)" -R)
        else
            echo "fuzz/run.sh: setarch -R is refused here; the search may differ between runs" >&2
        fi
        slowest=60
        echo "fuzz/run.sh: fuzzing $name for ${fixedruns[$name]} runs from seed 1" >&2
    else
        corpus="$build/corpus/$name"
        mkdir -p "$corpus"
        search=(-max_total_time="$seconds" "../build/corpus/$name" "${seeds[@]}")
        echo "fuzz/run.sh: fuzzing $name for $seconds s" >&2
    fi
    dictionary=()
    case $name in
    parser | script | debugger) dictionary=(-dict=../fuzz/ostrel.dict) ;;
    esac
    (
        cd "$scratch/work"
        if [ "$seconds" = fixed ]; then
            # An unlimited stack lays the mappings, thread stacks among them, below the heap
            # instead of above it (and one above 128 MiB moves them down): the engine's
            # comparisons of addresses then go the other way (two fixed runs of builtins kept
            # 385 and 384 inputs). A fixed run has the usual 8 MiB, or what the hard limit
            # allows where it is lower.
            ulimit -S -s 8192 2>/dev/null || :
        fi
        places=(HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_CONFIG_HOME="$scratch/home/.config"
            XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
            XDG_RUNTIME_DIR="$scratch/tmp" XDG_DOCUMENTS_DIR="$scratch/home/Documents")
        environment=(env "${places[@]}")
        if [ "$seconds" = fixed ]; then
            # A script reads the environment (getenv): a fixed run has one of its own, of texts
            # as long in every clone (the scratch folder's) and the same on every machine but
            # for the zone, which the context's clock ignores.
            environment=(env -i PATH=/usr/local/bin:/usr/bin:/bin ASAN_OPTIONS="$ASAN_OPTIONS"
                UBSAN_OPTIONS="$UBSAN_OPTIONS" "${places[@]}")
            if [ -n "${TZ+set}" ]; then environment+=(TZ="$TZ"); fi
        fi
        "${fixedaddresses[@]}" "${environment[@]}" "../build/fuzz_$name" -rss_limit_mb=2048 \
            -timeout="$slowest" -max_len=4096 -detect_leaks="$leaks" -print_final_stats=1 \
            -artifact_prefix="../build/artifacts/$name/" "${dictionary[@]}" "$@" "${search[@]}"
    ) || {
        echo "fuzz/run.sh: $name failed; the input is in $artifacts" >&2
        exit 1
    }
done
