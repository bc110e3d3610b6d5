// Completing a keyword against a large prompt folder, next to the cost of
// merely listing that folder: completion should stay within a small factor
// of the listing it cannot avoid.

#include "prompt_completer.h"
#include "prompt_folder_fixture.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using wordlark::bench::PromptFolder;

// Sets the floor for the other timings: a single opendir/readdir pass that looks at each entry but
// filters and stores nothing.
void bareListing(benchmark::State& state)
{
    // Fetched before the loop because the first path() call writes the 12,000 files, which must
    // not be timed.
    const fs::path& folder = PromptFolder::path();
    for (auto _ : state) {
        DIR* stream = ::opendir(folder.c_str());
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(stream)) {
            // Touching the name keeps the compiler from dropping the read.
            benchmark::DoNotOptimize(entry->d_name[0]);
            ++entries;
        }
        ::closedir(stream);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(bareListing);

void complete(benchmark::State& state, const char* typed)
{
    const fs::path& folder = PromptFolder::path();
    const wordlark::PromptCompleter completer;
    std::size_t candidates = 0;
    for (auto _ : state) {
        const auto result = completer.complete(typed, folder);
        candidates = result.candidates.size();
        benchmark::DoNotOptimize(result);
    }
    // Holds the last iteration's count; it shows how much result the measured time paid for.
    state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK_CAPTURE(complete, topic, "re");
// Fourteen fixture keywords begin with this text: number 121, and 1001 to 1961 in steps of 80.
BENCHMARK_CAPTURE(complete, one, "report-team-1");
BENCHMARK_CAPTURE(complete, nothing_typed, "");

// Times keywords() alone, with no typed text to match.
void keywords(benchmark::State& state)
{
    const fs::path& folder = PromptFolder::path();
    const wordlark::PromptCompleter completer;
    for (auto _ : state)
        benchmark::DoNotOptimize(completer.keywords(folder));
}
BENCHMARK(keywords);

} // namespace

BENCHMARK_MAIN();
