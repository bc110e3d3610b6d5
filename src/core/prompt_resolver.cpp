#include "prompt_resolver.h"

#include <array>
#include <string_view>
#include <system_error>

namespace wordlark {

namespace {

constexpr std::array<std::string_view, 2> promptExtensions{"md", "txt"};

// An absolute path with "." removed, separators collapsed, each ".." taking
// away the component before it, and no trailing "/" except for the root.
// Purely lexical: symbolic links are left as they are.
std::string standardizedPath(const std::filesystem::path& location)
{
    std::error_code error;
    std::filesystem::path absolute =
        location.is_absolute() ? location : std::filesystem::absolute(location, error);
    if (error)
        absolute = std::filesystem::path("/") / location;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// One plain file-name stem. A NUL byte would cut the path short when it
// reaches the system, so it is refused as well.
bool isPlainSegment(std::string_view segment)
{
    if (segment.empty() || segment.find('\0') != std::string_view::npos)
        return false;
    return segment != "." && segment != "..";
}

bool liesInside(std::string_view candidate, std::string_view base)
{
    if (candidate == base)
        return true;
    if (!candidate.starts_with(base))
        return false;
    return base.ends_with('/') || candidate[base.size()] == '/';
}

bool entryExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

bool PromptResolver::isKeywordPath(std::string_view text)
{
    while (true) {
        const std::size_t slash = text.find('/');
        if (!isPlainSegment(text.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        text.remove_prefix(slash + 1);
    }
}

bool PromptResolver::staysInside(const std::filesystem::path& subfolder,
                                 const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path realFolder = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path realSubfolder = std::filesystem::canonical(subfolder, error);
    if (error)
        return false;
    return liesInside(realSubfolder.string(), realFolder.string());
}

std::optional<std::filesystem::path>
PromptResolver::subfolder(std::string_view segments, const std::filesystem::path& folder) const
{
    const std::string base = standardizedPath(folder);
    // The rules are checked first, so the file system is never asked about a
    // path that reaches elsewhere.
    if (!isKeywordPath(segments))
        return std::nullopt;
    const std::string candidate = standardizedPath(std::filesystem::path(base) / segments);
    if (!liesInside(candidate, base) || !staysInside(candidate, base))
        return std::nullopt;
    return std::filesystem::path(candidate);
}

PromptResolver::Result PromptResolver::resolve(const Keyword& keyword,
                                               const std::filesystem::path& folder) const
{
    const std::string& trimmed = keyword.text();
    if (trimmed.empty())
        return PromptResolveError::emptyKeyword();
    if (!isKeywordPath(trimmed))
        return PromptResolveError::invalidKeyword();

    const std::string base = standardizedPath(folder);
    const std::size_t slash = trimmed.rfind('/');
    if (slash != std::string::npos) {
        // A sub-folder that is missing holds no prompt; one that a link takes
        // out of the prompt folder is refused.
        const std::string parent =
            standardizedPath(std::filesystem::path(base) / trimmed.substr(0, slash));
        if (!entryExists(parent))
            return PromptResolveError::notFound(trimmed);
        if (!staysInside(parent, base))
            return PromptResolveError::invalidKeyword();
    }
    for (const std::string_view extension : promptExtensions) {
        std::string name = trimmed;
        name += '.';
        name += extension;
        const std::string candidate = standardizedPath(std::filesystem::path(base) / name);
        if (!liesInside(candidate, base))
            return PromptResolveError::invalidKeyword();
        if (entryExists(candidate))
            return std::filesystem::path(candidate);
    }
    return PromptResolveError::notFound(trimmed);
}

} // namespace wordlark
