// Searching the prompts' texts next to completing a keyword, over the same
// folder of 10,000 prompt files and in one run: a search as the panel makes
// it on every key (the folder listed again, changed files read, the words
// matched) should cost no more than twice a completion. indexBuild is the
// first search's reading of every file, which the search service spreads
// over turns of the main loop.

#include "main_queue_port.h"
#include "platform.h"
#include "prompt_completer.h"
#include "prompt_folder_fixture.h"
#include "prompt_index.h"
#include "prompt_search_service.h"

#include <benchmark/benchmark.h>
#include <deque>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wordlark::bench::PromptFolder;

// Runs posted tasks when asked, as the event loop's turns would.
class QueueOfTurns final : public wordlark::MainQueuePort {
public:
    void post(std::function<void()> task) override { m_tasks.push_back(std::move(task)); }
    wordlark::Subscription postAfter(std::chrono::milliseconds, std::function<void()>) override
    {
        return {};
    }
    void runAll()
    {
        while (!m_tasks.empty()) {
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            task();
        }
    }

private:
    std::deque<std::function<void()>> m_tasks;
};

void complete(benchmark::State& state, const char* typed)
{
    const fs::path& folder = PromptFolder::path();
    const wordlark::PromptCompleter completer;
    for (auto _ : state)
        benchmark::DoNotOptimize(completer.complete(typed, folder));
}
BENCHMARK_CAPTURE(complete, topic, "re")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(complete, nothing_typed, "")->Unit(benchmark::kMillisecond);

void search(benchmark::State& state, const char* query)
{
    const fs::path& folder = PromptFolder::path();
    QueueOfTurns turns;
    const wordlark::Platform::Installation installation(
        wordlark::PlatformPorts{.mainQueue = &turns});
    wordlark::PromptSearchService service;
    std::size_t matches = 0;
    const auto answer = [&matches](std::vector<wordlark::PromptSearchMatch> found) {
        matches = found.size();
        benchmark::DoNotOptimize(found);
    };
    // The first search reads every file; the ones measured follow it.
    service.search(folder, query, answer);
    turns.runAll();
    for (auto _ : state) {
        service.search(folder, query, answer);
        turns.runAll();
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(search, two_words_some, "thorough POLITE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, one_word_all, "deadline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, unicode_word, "RÉSUMÉ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, nothing, "xylophone")->Unit(benchmark::kMillisecond);

void indexBuild(benchmark::State& state)
{
    const fs::path& folder = PromptFolder::path();
    for (auto _ : state) {
        wordlark::PromptIndex index;
        index.scan(folder);
        while (!index.readSome(wordlark::PromptSearchService::filesPerTurn,
                               wordlark::PromptSearchService::bytesPerTurn)) {
        }
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(indexBuild)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
