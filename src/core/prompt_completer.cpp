#include "prompt_completer.h"

#include "keyword_text.h"
#include "unicode_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace wordlark {

namespace {

// Closes the directory stream it was given.
class DirectoryStream {
public:
    explicit DirectoryStream(const std::filesystem::path& folder)
        : m_stream(::opendir(folder.c_str()))
    {
    }
    ~DirectoryStream()
    {
        if (m_stream != nullptr)
            ::closedir(m_stream);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* get() const { return m_stream; }

private:
    DIR* m_stream;
};

// The keywords found while listing, packed into one buffer so that a folder
// of thousands of prompts costs a handful of allocations.
class StemList {
public:
    void add(std::string_view stem)
    {
        m_spans.push_back({m_bytes.size(), stem.size()});
        m_bytes.append(stem);
    }
    std::size_t size() const { return m_spans.size(); }
    std::string_view operator[](std::size_t index) const
    {
        return std::string_view(m_bytes).substr(m_spans[index].offset, m_spans[index].length);
    }

private:
    struct Span {
        std::size_t offset;
        std::size_t length;
    };
    std::string m_bytes;
    std::vector<Span> m_spans;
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

// Lists the stems of the folder's prompt files that `accepts` lets through.
// Duplicates stay; a folder that cannot be listed to the end gives nothing.
template <typename Accepts>
StemList listStems(const std::filesystem::path& folder, const Accepts& accepts)
{
    StemList stems;
    const DirectoryStream stream(folder);
    if (stream.get() == nullptr)
        return stems;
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
        // A name that is not UTF-8 cannot be typed, so it is no keyword.
        if (stem.empty() || !isValidUtf8(stem) || !accepts(stem))
            continue;
        if (isRegularFile(stream.get(), *entry))
            stems.add(stem);
    }
    return stems;
}

// Sorts by code point after canonical composition, so that the composed and
// decomposed spellings of a name sort alike, and keeps one name of each
// canonically equal group. The names come back as they are on disk, since
// they are later looked up byte for byte.
std::vector<std::string> sortedKeywords(const StemList& stems)
{
    struct Entry {
        std::string_view key;
        std::string_view name;
    };
    std::vector<std::string> composed;
    std::vector<std::size_t> composedIndex(stems.size(), SIZE_MAX);
    for (std::size_t i = 0; i < stems.size(); ++i) {
        if (!isAscii(stems[i])) {
            composedIndex[i] = composed.size();
            composed.push_back(canonicalForm(stems[i]));
        }
    }
    std::vector<Entry> entries;
    entries.reserve(stems.size());
    for (std::size_t i = 0; i < stems.size(); ++i) {
        const std::string_view name = stems[i];
        const std::string_view key =
            composedIndex[i] == SIZE_MAX ? name : std::string_view(composed[composedIndex[i]]);
        entries.push_back({key, name});
    }
    // Byte order of UTF-8 is code point order; the name breaks ties so that
    // the same name wins every time.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    const auto last = std::unique(entries.begin(), entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.key == b.key; });

    std::vector<std::string> keywords;
    keywords.reserve(static_cast<std::size_t>(last - entries.begin()));
    for (auto it = entries.begin(); it != last; ++it)
        keywords.emplace_back(it->name);
    return keywords;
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
    return sortedKeywords(listStems(folder, [](std::string_view) { return true; }));
}

PromptCompletionResult PromptCompleter::complete(std::string_view keyword,
                                                 const std::filesystem::path& folder) const
{
    const std::string typed = trimmedKeyword(keyword);
    // Filtering while listing keeps the result identical: whether a name
    // begins with the typed text does not depend on the other names.
    std::vector<std::string> candidates = sortedKeywords(listStems(
        folder, [&typed](std::string_view stem) { return beginsWithCharacters(stem, typed); }));
    std::string completed = commonPrefix(candidates, typed);
    return {std::move(completed), std::move(candidates)};
}

} // namespace wordlark
