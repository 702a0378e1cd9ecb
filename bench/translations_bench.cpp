// Finding the program's translation files at start-up beside 500 and 4,000 translation-named
// (empty) files of as many language codes, as anyone may put them into /tmp: the one language a
// run asks for (findlanguage, as the console program does), and the list of all of them
// (findlanguages, which reads one file of each code). Each grows with the folder's files.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "utility/translator.h"

namespace {

// A folder of its own in the temporary folder with that many files, removed at the end.
class TranslationFolder {
public:
    explicit TranslationFolder(int64_t files) {
        const char* temporary = getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/ostrel-translations-XXXXXX";
        path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        for (int64_t i = 0; i < files && !path.empty(); ++i) names.push_back(filename(i));
        for (const std::string& name : names) std::fclose(std::fopen(file(name).c_str(), "w"));
    }
    ~TranslationFolder() {
        for (const std::string& name : names) ::unlink(file(name).c_str());
        if (!path.empty()) ::rmdir(path.c_str());
    }
    TranslationFolder(const TranslationFolder&) = delete;
    TranslationFolder& operator=(const TranslationFolder&) = delete;

    std::string path;

private:
    // Codes of three letters: aaa, aab, ...
    static std::string filename(int64_t i) {
        std::string code;
        for (int digit = 0; digit < 3; ++digit, i /= 26) code.insert(code.begin(), 'a' + i % 26);
        return "ostrel_v1.0_" + code + ".translation";
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> names;
};

void BM_FindLanguage(benchmark::State& state) {
    const TranslationFolder folder(state.range(0));
    vivuzaderez::VyTranslateStd store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.findlanguage(folder.path, "ostrel", "1.0", "de"));
}
BENCHMARK(BM_FindLanguage)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_FindLanguages(benchmark::State& state) {
    const TranslationFolder folder(state.range(0));
    vivuzaderez::VyTranslateStd store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.findlanguages(folder.path, "ostrel", "1.0"));
}
BENCHMARK(BM_FindLanguages)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
