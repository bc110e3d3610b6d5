#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace wordlark {

// The keywords that last pasted, most recent first, each once, kept across
// restarts in $XDG_STATE_HOME/Wordlark/recent-keywords: one keyword a line,
// replaced as a whole on every change. A file broken by hand is read as far
// as it makes sense: empty lines, lines that are not UTF-8 or hold control
// characters, and repeats are left out, and only the first maximumCount lines
// count.
class RecentKeywordStore {
public:
    static constexpr std::size_t maximumCount = 100;

    std::vector<std::string> keywords() const;
    // Puts the keyword in front. A keyword that a line cannot hold (one with
    // a control character) is not kept. Failures are logged, never shown.
    void record(const std::string& keyword) const;
    // $XDG_STATE_HOME/Wordlark/recent-keywords, recomputed on every use.
    std::filesystem::path filePath() const;
};

} // namespace wordlark
