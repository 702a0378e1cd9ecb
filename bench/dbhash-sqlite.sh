#!/usr/bin/env bash
# Runs the dbhash benchmark of ostrel_bench and times the sqlite3 shell on the same work (the
# same table, keys "k0".. and values "v0".. as blobs), then prints the rates side by side.
#
# Per store: every REPLACE commits on its own; at 100,000 keys the first 99,000 go in beforehand
# in one transaction and the last 1,000 are timed, as in the benchmark. One transaction: all
# REPLACEs between BEGIN and COMMIT into a file that has the table. Reads: one SELECT per key,
# each on its own or all in one transaction. The shell's times include its start and the
# opening of the file, as the script's include the engine's and the module's.
#
# usage: bench/dbhash-sqlite.sh [build folder]   (default build-release, built here with the
#        benchmarks when it has none)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-release}"
command -v sqlite3 >/dev/null || { echo "dbhash-sqlite.sh: no sqlite3 shell" >&2; exit 2; }

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTREL_BENCH=ON \
      -DOSTREL_TESTS=OFF >/dev/null
cmake --build "$build" --target ostrel_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
TMPDIR="$work" "$build/bench/ostrel_bench" --benchmark_filter=Dbhash \
    --benchmark_out="$work/ostrel.json" --benchmark_out_format=json

timed=1000
create="CREATE TABLE STRINGMAP(MapKey TEXT PRIMARY KEY NOT NULL, MapValue BLOB);"

# The statements for the keys from $1 to $2 - 1: "store" or "read".
statements() {
    awk -v first="$1" -v last="$2" -v kind="$3" 'BEGIN {
        for (i = first; i < last; i++) {
            if (kind == "store") printf "REPLACE INTO STRINGMAP VALUES (%c%s%d%c, CAST(%cv%d%c AS BLOB));\n", 39, "k", i, 39, 39, i, 39
            else printf "SELECT MapValue FROM STRINGMAP WHERE MapKey = %ck%d%c;\n", 39, i, 39
        }
    }'
}

# A new database holding the keys 0 to $1 - 1.
newdb() {
    rm -f "$work/shell.db"
    { echo "$create"; echo "BEGIN;"; statements 0 "$1" store; echo "COMMIT;"; } |
        sqlite3 "$work/shell.db"
}

# Runs the SQL file in the shell and prints count per second of wall time.
rate() {
    local sql=$1 count=$2 start end
    start=$(date +%s%N)
    sqlite3 "$work/shell.db" <"$sql" >/dev/null
    end=$(date +%s%N)
    awk -v n="$count" -v ns=$((end - start)) 'BEGIN { printf "%.0f", n / (ns / 1e9) }'
}

declare -A shell
for keys in 1000 100000; do
    first=$((keys > timed ? keys - timed : 0))
    statements "$first" "$keys" store >"$work/perstore.sql"
    newdb "$first"
    shell[storeperstore$keys]=$(rate "$work/perstore.sql" $((keys - first)))
    { echo "BEGIN;"; statements 0 "$keys" store; echo "COMMIT;"; } >"$work/onetransaction.sql"
    newdb 0
    shell[storeonetransaction$keys]=$(rate "$work/onetransaction.sql" "$keys")
    statements 0 "$keys" read >"$work/reads.sql"
    shell[readperstatement$keys]=$(rate "$work/reads.sql" "$keys")
    { echo "BEGIN;"; cat "$work/reads.sql"; echo "COMMIT;"; } >"$work/readsonetransaction.sql"
    shell[readonetransaction$keys]=$(rate "$work/readsonetransaction.sql" "$keys")
done

# The benchmark's rate of the named case (its stores/s or reads/s) from its JSON output.
ostrelrate() {
    awk -v name="$1" '
        /"name":/ { split($0, part, "\""); current = part[4] }
        /"(stores|reads)\/s":/ && current ~ "^" name "(/|$)" {
            sub(/.*: */, ""); sub(/,$/, ""); printf "%.0f", $0
        }' "$work/ostrel.json"
}

echo
printf "%-42s %14s %14s\n" "case (per second)" "ostrel" "sqlite3 shell"
row() {
    printf "%-42s %14s %14s\n" "$1" "$(ostrelrate "$2")" "${shell[$3]}"
}
for keys in 1000 100000; do
    row "stores, one per store, $keys keys (script)" "BM_DbhashScriptStorePerStore/$keys" \
        "storeperstore$keys"
    row "stores, one transaction, $keys keys (table)" "BM_DbhashTableStoreOneTransaction/$keys" \
        "storeonetransaction$keys"
    row "reads, one by one, $keys keys (script)" "BM_DbhashScriptRead/$keys" \
        "readperstatement$keys"
    row "reads, one transaction, $keys keys (table)" "BM_DbhashTableReadOneTransaction/$keys" \
        "readonetransaction$keys"
done
