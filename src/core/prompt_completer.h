#pragma once

#include "keyword.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark {

struct PromptCompletionResult {
    std::string completedKeyword;
    std::vector<std::string> candidates;

    friend bool operator==(const PromptCompletionResult&, const PromptCompletionResult&) = default;
};

// Lists the keywords a prompt folder offers and completes a partial keyword.
// Every call lists the folder anew; nothing is cached.
class PromptCompleter {
public:
    // The names of the regular .md/.txt files directly in the folder, without
    // the extension, each once, sorted by code point after canonical
    // normalisation. A folder that cannot be listed gives an empty list.
    std::vector<std::string> keywords(const std::filesystem::path& folder) const;

    PromptCompletionResult complete(const Keyword& keyword,
                                    const std::filesystem::path& folder) const;
};

} // namespace wordlark
