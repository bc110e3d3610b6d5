#include "prompt_completer.h"

#include "key_sort.h"
#include "posix_handles.h"
#include "prompt_resolver.h"
#include "unicode_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace wordlark {

namespace {

// Copies of texts in fixed blocks, so that views of them stay valid while
// more are added and thousands of names cost a handful of allocations.
class TextStore {
public:
    std::string_view keep(std::string_view text)
    {
        if (m_free < text.size()) {
            const std::size_t size = std::max(blockSize, text.size());
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            m_next = m_blocks.back().get();
            m_free = size;
        }
        char* const copy = m_next;
        std::copy(text.begin(), text.end(), copy);
        m_next += text.size();
        m_free -= text.size();
        return {copy, text.size()};
    }

private:
    // Under the allocator's usual threshold for separate mappings.
    static constexpr std::size_t blockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_free = 0;
};

// The keywords found while listing, each with its sort key: the name itself
// when it is ASCII, else its canonical composition.
class KeywordCollection {
public:
    void add(std::string_view name, bool ascii)
    {
        if (ascii) {
            m_entries.push_back({m_text.keep(name), asciiName});
        } else {
            const auto index = static_cast<std::uint32_t>(m_otherNames.size());
            m_otherNames.push_back(m_text.keep(name));
            m_entries.push_back({m_text.keep(canonicalForm(name)), index});
        }
    }

    // Sorts by code point after canonical composition, so that the composed
    // and decomposed spellings of a name sort alike, and keeps one name of
    // each canonically equal group: the smallest in bytes, so that the same
    // one wins every time. The names come back as they are on disk, since
    // they are later looked up byte for byte.
    std::vector<std::string> sortedKeywords()
    {
        sortByKey(m_entries);
        std::vector<std::string> keywords;
        keywords.reserve(m_entries.size());
        for (std::size_t run = 0; run < m_entries.size();) {
            std::string_view chosen = name(m_entries[run]);
            std::size_t next = run + 1;
            for (; next < m_entries.size() && m_entries[next].key == m_entries[run].key; ++next)
                chosen = std::min(chosen, name(m_entries[next]));
            keywords.emplace_back(chosen);
            run = next;
        }
        return keywords;
    }

private:
    static constexpr std::uint32_t asciiName = UINT32_MAX;

    std::string_view name(const KeyedIndex& entry) const
    {
        return entry.index == asciiName ? entry.key : m_otherNames[entry.index];
    }

    TextStore m_text;
    std::vector<KeyedIndex> m_entries;
    std::vector<std::string_view> m_otherNames;
};

// The stem of a prompt file name: the name without its last extension when
// that extension is exactly "md" or "txt"; empty for every other name.
std::string_view promptStem(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view extension = name.substr(dot + 1);
    if (extension != "md" && extension != "txt")
        return {};
    return name.substr(0, dot);
}

// Regular file after following links. The listing's own type answer is
// trusted where it has one, so only links and unknown entries cost a stat.
bool isRegularFile(DIR* stream, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return true;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat status {};
        return ::fstatat(::dirfd(stream), entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
    }
    default:
        return false;
    }
}

// A sub-folder to offer: a folder after following links, and a link only when
// it stays inside the prompt folder.
bool isOfferedSubfolder(DIR* stream, const dirent& entry, const std::filesystem::path& listed,
                        const std::filesystem::path& folder)
{
    switch (entry.d_type) {
    case DT_DIR:
        return true;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat status {};
        if (::fstatat(::dirfd(stream), entry.d_name, &status, 0) != 0 || !S_ISDIR(status.st_mode))
            return false;
        return PromptResolver::staysInside(listed / entry.d_name, folder);
    }
    default:
        return false;
    }
}

// Collects the keywords of the folder's prompt files that `accepts` lets
// through, and, when the prompt folder is given, the listed folder's
// sub-folders as "name/". A folder that cannot be listed to the end gives
// nothing.
template <typename Accepts>
KeywordCollection collectKeywords(const std::filesystem::path& listed, const Accepts& accepts,
                                  const std::filesystem::path* promptFolder = nullptr)
{
    KeywordCollection stems;
    const DirectoryStream stream(listed);
    if (stream.get() == nullptr)
        return stems;
    std::string folderName;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0)
                return {};
            break;
        }
        if (entry->d_name[0] == '.')
            continue;
        const std::string_view stem = promptStem(entry->d_name);
        if (stem.empty() || entry->d_type == DT_DIR) {
            if (promptFolder == nullptr || entry->d_type == DT_REG)
                continue;
            // A sub-folder is offered by its name and a "/", so that the next
            // Tab goes on inside it.
            const std::string_view name = entry->d_name;
            const bool ascii = isAscii(name);
            if (!ascii && !isValidUtf8(name))
                continue;
            folderName.assign(name);
            folderName += '/';
            if (accepts(std::string_view(folderName)) &&
                isOfferedSubfolder(stream.get(), *entry, listed, *promptFolder))
                stems.add(folderName, ascii);
            continue;
        }
        // A name that is not UTF-8 cannot be typed, so it is no keyword.
        const bool ascii = isAscii(stem);
        if (!ascii && !isValidUtf8(stem))
            continue;
        if (accepts(stem) && isRegularFile(stream.get(), *entry))
            stems.add(stem, ascii);
    }
    return stems;
}

// The longest beginning, in whole characters, that every text shares; the
// fallback when there is none.
std::string commonPrefix(const std::vector<std::string>& texts, std::string_view fallback)
{
    if (texts.empty())
        return std::string(fallback);
    std::string_view prefix = texts.front();
    for (std::size_t i = 1; i < texts.size() && !prefix.empty(); ++i) {
        while (!prefix.empty() && !beginsWithCharacters(texts[i], prefix))
            prefix = prefix.substr(0, lengthWithoutLastCharacter(prefix));
    }
    return std::string(prefix.empty() ? fallback : prefix);
}

} // namespace

std::vector<std::string> PromptCompleter::keywords(const std::filesystem::path& folder) const
{
    return collectKeywords(folder, [](std::string_view) { return true; }).sortedKeywords();
}

PromptCompletionResult PromptCompleter::complete(const Keyword& keyword,
                                                 const std::filesystem::path& folder) const
{
    const std::string& typed = keyword.text();
    // One segment at a time: what comes before the last "/" names the
    // sub-folder listed, by the resolver's rules.
    const std::size_t slash = typed.rfind('/');
    const std::string parent =
        slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
    const std::string_view partial = std::string_view(typed).substr(parent.size());
    const std::optional<std::filesystem::path> listed =
        parent.empty() ? std::optional(folder)
                       : PromptResolver().subfolder(
                             std::string_view(parent).substr(0, parent.size() - 1), folder);
    if (!listed)
        return {typed, {}};
    // Filtering while listing keeps the result identical: whether a name
    // begins with the typed text does not depend on the other names.
    std::vector<std::string> candidates =
        collectKeywords(
            *listed,
            [&partial](std::string_view stem) { return beginsWithCharacters(stem, partial); },
            &folder)
            .sortedKeywords();
    if (!parent.empty()) {
        for (std::string& candidate : candidates)
            candidate.insert(0, parent);
    }
    std::string completed = commonPrefix(candidates, typed);
    return {std::move(completed), std::move(candidates)};
}

} // namespace wordlark
