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

// The keyword is one plain file-name stem. The "/" test runs first, so the
// file system is never asked about a keyword that reaches elsewhere. A NUL
// byte would cut the path short when it reaches the system, so it is refused
// as well.
bool isPlainStem(std::string_view keyword)
{
    if (keyword.find('/') != std::string_view::npos)
        return false;
    if (keyword.find('\0') != std::string_view::npos)
        return false;
    return keyword != "." && keyword != "..";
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

PromptResolver::Result PromptResolver::resolve(const Keyword& keyword,
                                               const std::filesystem::path& folder) const
{
    const std::string& trimmed = keyword.text();
    if (trimmed.empty())
        return PromptResolveError::emptyKeyword();
    if (!isPlainStem(trimmed))
        return PromptResolveError::invalidKeyword();

    const std::string base = standardizedPath(folder);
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
