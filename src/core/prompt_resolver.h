#pragma once

#include "keyword.h"

#include <filesystem>
#include <string>
#include <variant>

namespace wordlark {

// Why a keyword names no prompt file. Carries no message text.
struct PromptResolveError {
    enum class Kind { notFound, emptyKeyword, invalidKeyword };

    Kind kind;
    std::string keyword; // the trimmed keyword, for notFound only

    static PromptResolveError notFound(std::string keyword)
    {
        return {Kind::notFound, std::move(keyword)};
    }
    static PromptResolveError emptyKeyword() { return {Kind::emptyKeyword, {}}; }
    static PromptResolveError invalidKeyword() { return {Kind::invalidKeyword, {}}; }

    friend bool operator==(const PromptResolveError&, const PromptResolveError&) = default;
};

// Maps a typed keyword to keyword.md or keyword.txt directly inside the prompt
// folder. Never opens the file.
class PromptResolver {
public:
    using Result = std::variant<std::filesystem::path, PromptResolveError>;

    // The normalised absolute path of an existing entry, or why there is none.
    Result resolve(const Keyword& keyword, const std::filesystem::path& folder) const;
};

} // namespace wordlark
