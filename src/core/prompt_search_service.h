#pragma once

#include "prompt_index.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark {

// Searches the prompts' texts for words, keeping a PromptIndex between
// searches. Each search brings the index up to date (it lists the folder
// again after a change), then answers at once when no file is left to read;
// otherwise the files are read a share per turn of the main loop, so the
// panel never waits long, and the answer comes when the last share is read.
// A newer search replaces one still waiting for its answer.
class PromptSearchService {
public:
    using Answer = std::function<void(std::vector<PromptSearchMatch>)>;

    // Files read in one turn of the main loop at most, and bytes (a turn
    // that starts on a large file ends after it). Measured with
    // bench/prompt_search_bench (indexBuild): 10,000 files of about 250 bytes
    // are read and folded in about 230 ms of CPU time (480 ms wall time on a
    // busy 2-core machine), so 250 files cost some 6 ms (12 ms).
    static constexpr std::size_t filesPerTurn = 250;
    static constexpr std::uintmax_t bytesPerTurn = 4 * 1024 * 1024;

    PromptSearchService();
    ~PromptSearchService();
    PromptSearchService(const PromptSearchService&) = delete;
    PromptSearchService& operator=(const PromptSearchService&) = delete;

    // The words of a query: separated by white space, each case-folded.
    static std::vector<std::string> words(std::string_view query);

    // Searches the folder for every word of the query. The answer may come
    // before this returns.
    void search(const std::filesystem::path& folder, std::string_view query, Answer answer);
    // Drops a search still waiting; its answer never comes.
    void cancel();

private:
    struct State;
    void readOnLaterTurn();

    std::shared_ptr<State> m_state;
};

} // namespace wordlark
