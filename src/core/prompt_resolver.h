#pragma once

#include "keyword.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Maps a typed keyword to keyword.md or keyword.txt inside the prompt folder:
// "review/security" names review/security.md in a sub-folder. Never opens the
// file. Every rule about which names reach the file system lives here, and
// completion and search go through it for sub-folders.
class PromptResolver {
public:
    using Result = std::variant<std::filesystem::path, PromptResolveError>;

    // The normalised absolute path of an existing entry, or why there is none.
    Result resolve(const Keyword& keyword, const std::filesystem::path& folder) const;

    // Whether the text is a keyword's path: segments separated by single "/",
    // none empty, none "." or "..", no NUL.
    static bool isKeywordPath(std::string_view text);

    // The sub-folder that segments ("review" or "review/team") name inside the
    // folder; none when the segments break the rules above or a link takes
    // the sub-folder out of the prompt folder.
    std::optional<std::filesystem::path> subfolder(std::string_view segments,
                                                   const std::filesystem::path& folder) const;

    // Whether a folder found inside the prompt folder stays inside it once
    // links are followed (false when either cannot be followed).
    static bool staysInside(const std::filesystem::path& subfolder,
                            const std::filesystem::path& folder);
};

} // namespace wordlark
