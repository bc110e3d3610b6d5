// Completing a keyword against a large prompt folder, next to the cost of
// merely listing that folder: completion should stay within a small factor
// of the listing it cannot avoid.

#include "prompt_completer.h"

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

constexpr int promptFileCount = 10'000;
constexpr int bothExtensionsCount = 1'000; // keywords with .md and .txt
constexpr int otherFileCount = 2'000;

// 10,000 prompt files (9,000 keywords, 1,000 of them as .md and .txt) and
// 2,000 files with other extensions, made once and removed at exit.
class PromptFolder {
public:
    static const fs::path& path()
    {
        static const PromptFolder folder;
        return folder.m_path;
    }

private:
    PromptFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "wordlark-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
        const int keywordCount = promptFileCount - bothExtensionsCount;
        for (int i = 0; i < promptFileCount; ++i) {
            const int keyword = i % keywordCount;
            const bool md = (i < keywordCount) == (keyword % 2 == 0);
            touch(stem(keyword) + (md ? ".md" : ".txt"));
        }
        static constexpr std::array<const char*, 8> otherExtensions{
            ".json", ".png", ".MD", ".md.bak", ".markdown", ".pdf", ".Txt", ""};
        for (int i = 0; i < otherFileCount; ++i)
            touch(stem(i) + otherExtensions[i % otherExtensions.size()]);
    }
    ~PromptFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    // Keywords as people write them: a topic, a detail and a number; one in
    // fifty has letters outside ASCII.
    static std::string stem(int index)
    {
        static constexpr std::array<const char*, 20> topics{
            "review",  "report", "reply",  "summary", "translate", "email",   "meeting",
            "outline", "draft",  "fix",    "explain", "refactor",  "test",    "commit",
            "release", "notes",  "agenda", "invite",  "thanks",    "feedback"};
        static constexpr std::array<const char*, 5> details{"short", "formal", "team", "client",
                                                            "r\u00E9sum\u00E9"};
        const bool unicode = index % 50 == 0;
        return std::string(topics[index % topics.size()]) + "-" +
               details[unicode ? 4 : (index / 20) % 4] + "-" + std::to_string(index);
    }

    void touch(const std::string& name) const { std::ofstream(m_path / name) << "prompt text\n"; }

    fs::path m_path;
};

void bareListing(benchmark::State& state)
{
    const fs::path& folder = PromptFolder::path();
    for (auto _ : state) {
        DIR* stream = ::opendir(folder.c_str());
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(stream)) {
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
    state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK_CAPTURE(complete, topic, "re");
BENCHMARK_CAPTURE(complete, one, "report-team-1");
BENCHMARK_CAPTURE(complete, nothing_typed, "");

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
