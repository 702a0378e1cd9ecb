// Stores and reads per second of the dbhash module's map in an SQLite file, at 1,000 and
// 100,000 keys, each store in its own transaction and all of them in one.
//
// A script cannot group stores: every assignment to a member of the map is one REPLACE that
// commits at once. So the per-store cases run a script through the engine with the built
// module, and the one-transaction cases drive the module's table layer (VySqlite3Db and
// VyStringMap, the code the module stores and reads with) between BEGIN and COMMIT.
//
// Each commit waits for the disk (some milliseconds), so 100,000 stores one by one would take
// many minutes: the per-store case at 100,000 keys puts the first 99,000 into the file in one
// transaction beforehand and times the last 1,000 stores into the nearly full map.
//
// The files lie in a folder of their own under TMPDIR, which is also the current folder while
// a case runs, so that the module's log goes there too. bench/dbhash-sqlite.sh runs these cases
// and the sqlite3 shell on the same inserts side by side.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/ostrel.h"
#include "modules/dbhash/sqlitetable.h"

namespace ostrel {
namespace {

constexpr int64_t timedperstore = 1000;

// A fresh folder under TMPDIR, the current folder while it lives.
class BenchFolder {
public:
    BenchFolder() : previous(std::filesystem::current_path()) {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp != nullptr && *tmp != '\0' ? tmp : previous;
        folder =
            std::filesystem::absolute(base) / ("ostrel-dbhash-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::string file(const std::string& name) const { return (folder / name).string(); }

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
};

// "k" or "v" and the number, as the scripts write them ('k' + i). Appended rather than added
// with +, which makes GCC 12 warn falsely about an overlapping copy.
std::string numbered(char letter, int64_t i) {
    std::string text(1, letter);
    text += std::to_string(i);
    return text;
}
std::string keyof(int64_t i) {
    return numbered('k', i);
}
std::string valueof(int64_t i) {
    return numbered('v', i);
}

// The map on a file through the table layer, opened as the module opens it.
class TableMap {
public:
    explicit TableMap(const std::string& path) {
        map.tablename = "STRINGMAP";
        db.tables.push_back(&map);
        std::string error;
        opened = db.open(error, path);
    }
    bool execute(const char* sql) {
        return sqlite3_exec(db.connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool store(int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            if (!map.setvalue(valueof(i), keyof(i))) return false;
        }
        return true;
    }
    bool read(int64_t count) {
        std::string value;
        for (int64_t i = 0; i < count; ++i) {
            if (!map.getvalue(keyof(i), value) || value != valueof(i)) return false;
        }
        return true;
    }
    template <class Work>
    bool intransaction(Work work) {
        return opened && execute("BEGIN") && work() && execute("COMMIT");
    }

private:
    VySqlite3Db db;
    VyStringMap map;
    bool opened = false;
};

// A new file holding the keys 0 to count - 1, written in one transaction.
bool newfile(const std::string& path, int64_t count) {
    std::filesystem::remove(path);
    TableMap table(path);
    return table.intransaction([&table, count] { return table.store(0, count); });
}

// A script that opens the map in "bench.db", runs the loop body for i from first to last - 1,
// closes the map and gives n, which the body counts up.
std::string mapscript(int64_t first, int64_t last, const std::string& body) {
    return "uselibrary('ostreldbhash');\nvar m = dbhash::open('bench.db');\nvar n = 0;\n"
           "for (var i = " +
           std::to_string(first) + "; i < " + std::to_string(last) + "; i++) " + body +
           "\ndbhash::close(m);\nn";
}

// Runs the script with the module's folder as library folder; false unless it gives count.
bool runmapscript(const std::string& script, int64_t count) {
    OstrelScript runner;
    OstrelRunSettings settings;
    std::ostringstream output;
    settings.output = &output;
    settings.error = &output;
    settings.permissions = OstrelPermissions::everything;
    settings.options["maxloopcount"] = "1000000";
    settings.libraryfolders.push_back(
        std::filesystem::path(OSTREL_DBHASH_MODULE).parent_path().string());
    const OstrelRunResult result = runner.run("dbhash-bench", script, settings);
    return !result.failed && result.text == std::to_string(count);
}

// Times work() once per iteration, each after an untimed prepare(); both say whether they
// succeeded. The rate is of count operations (stores or reads, as name says) per iteration.
template <class Prepare, class Work>
void timeeach(benchmark::State& state, const char* name, int64_t count, Prepare prepare,
              Work work) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool prepared = prepare();
        state.ResumeTiming();
        if (!prepared || !work()) {
            state.SkipWithError("the map's file did not do its work");
            break;
        }
    }
    state.counters[name] = benchmark::Counter(static_cast<double>(count),
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DbhashScriptStorePerStore(benchmark::State& state) {
    const int64_t keys = state.range(0);
    const int64_t first = keys > timedperstore ? keys - timedperstore : 0;
    BenchFolder folder;
    const std::string script = mapscript(first, keys, "{ m['k' + i] = 'v' + i; n++; }");
    timeeach(
        state, "stores/s", keys - first,
        [&folder, first] { return newfile(folder.file("bench.db"), first); },
        [&script, count = keys - first] { return runmapscript(script, count); });
}

void BM_DbhashScriptRead(benchmark::State& state) {
    const int64_t keys = state.range(0);
    BenchFolder folder;
    const bool filled = newfile(folder.file("bench.db"), keys);
    const std::string script = mapscript(0, keys, "if (m['k' + i] == 'v' + i) n++;");
    timeeach(
        state, "reads/s", keys, [filled] { return filled; },
        [&script, keys] { return runmapscript(script, keys); });
}

void BM_DbhashTableStoreOneTransaction(benchmark::State& state) {
    const int64_t keys = state.range(0);
    BenchFolder folder;
    timeeach(
        state, "stores/s", keys, [&folder] { return newfile(folder.file("bench.db"), 0); },
        [&folder, keys] {
            TableMap table(folder.file("bench.db"));
            return table.intransaction([&table, keys] { return table.store(0, keys); });
        });
}

void BM_DbhashTableReadOneTransaction(benchmark::State& state) {
    const int64_t keys = state.range(0);
    BenchFolder folder;
    const bool filled = newfile(folder.file("bench.db"), keys);
    timeeach(
        state, "reads/s", keys, [filled] { return filled; },
        [&folder, keys] {
            TableMap table(folder.file("bench.db"));
            return table.intransaction([&table, keys] { return table.read(keys); });
        });
}

// Both sizes, rated by the wall clock: a commit's time is mostly waiting for the disk.
void bothsizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// A commit per store takes the disk's time, so one run of those is enough.
BENCHMARK(BM_DbhashScriptStorePerStore)->Apply(bothsizes)->Iterations(1);
BENCHMARK(BM_DbhashScriptRead)->Apply(bothsizes);
BENCHMARK(BM_DbhashTableStoreOneTransaction)->Apply(bothsizes);
BENCHMARK(BM_DbhashTableReadOneTransaction)->Apply(bothsizes);

}  // namespace
}  // namespace ostrel
