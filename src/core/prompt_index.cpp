#include "prompt_index.h"

#include "posix_handles.h"
#include "prompt_reader.h"
#include "prompt_resolver.h"
#include "unicode_text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <utility>

namespace wordlark {

namespace {

// The stem of a prompt file name and whether it is Markdown; an empty stem
// for every name that is no prompt file.
std::pair<std::string_view, bool> promptStem(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    const std::string_view extension = name.substr(dot + 1);
    if (extension != "md" && extension != "txt")
        return {};
    return {name.substr(0, dot), extension == "md"};
}

// Walks a folder and the sub-folders a keyword may reach, calling
// found(keyword, markdown, status, listed folder, name) for every regular
// prompt file. Returns early when `found` returns false. Links to folders are
// followed only while they stay inside the prompt folder, and every folder is
// walked once.
// What the walk asks the kernel to report: any change to a folder's entries
// or to a file in it.
constexpr std::uint32_t watchedChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                         IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                         IN_MOVE_SELF;

// The inotify descriptor the walk adds a watch to for every folder it lists
// (before listing it, so that no change slips between), and whether all of
// them could be watched, links to files excluded (their targets may lie in
// folders nobody watches).
struct Watch {
    int descriptor = -1;
    bool complete = true;
};

template <typename Found>
bool walk(const std::filesystem::path& listed, std::string& keyword,
          const std::filesystem::path& promptFolder, std::set<std::pair<dev_t, ino_t>>& visited,
          const Found& found, Watch& watch)
{
    if (watch.descriptor < 0 ||
        ::inotify_add_watch(watch.descriptor, listed.c_str(), watchedChanges) < 0)
        watch.complete = false;
    const DirectoryStream stream(listed);
    if (stream.get() == nullptr)
        return true;
    struct stat own {};
    if (::fstat(::dirfd(stream.get()), &own) != 0 ||
        !visited.insert({own.st_dev, own.st_ino}).second)
        return true;
    const std::size_t prefixLength = keyword.size();
    // Folders before links to folders, each in name order, so that a folder
    // reached twice is always known by the same name.
    std::vector<std::pair<bool, std::string>> subfolders;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue;
        // A name that is not UTF-8 cannot be typed, so it is no keyword.
        if (!isAscii(name) && !isValidUtf8(name))
            continue;
        if (entry->d_type == DT_DIR) {
            subfolders.emplace_back(false, name);
            continue;
        }
        const auto [stem, markdown] = promptStem(name);
        // The listing's own type answer is trusted where it has one, so only
        // prompt files, links and unknown entries cost a stat.
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN &&
            (entry->d_type != DT_REG || stem.empty()))
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(stream.get()), entry->d_name, &status, 0) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            if (PromptResolver::staysInside(listed / entry->d_name, promptFolder))
                subfolders.emplace_back(true, name);
            continue;
        }
        if (stem.empty() || !S_ISREG(status.st_mode))
            continue;
        if (entry->d_type != DT_REG)
            watch.complete = false;
        keyword.resize(prefixLength);
        keyword += stem;
        if (!found(std::string_view(keyword), markdown, status, listed, name))
            return false;
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const auto& [byLink, name] : subfolders) {
        keyword.resize(prefixLength);
        keyword += name;
        keyword += '/';
        if (!walk(listed / name, keyword, promptFolder, visited, found, watch))
            return false;
    }
    keyword.resize(prefixLength);
    return true;
}

// The line of the text that holds the byte at `position` of its folded
// form: folding keeps every line break, so the line's number is the same.
std::string lineAt(std::string_view text, std::string_view folded, std::size_t position)
{
    const auto lineNumber =
        std::count(folded.begin(), folded.begin() + static_cast<long>(position), '\n');
    std::size_t begin = 0;
    for (long i = 0; i < lineNumber; ++i)
        begin = text.find('\n', begin) + 1;
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos)
        end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r';
    };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    return std::string(line);
}

} // namespace

void PromptIndex::scan(const std::filesystem::path& folder)
{
    if (folder != m_folder) {
        m_entries.clear();
        m_folder = folder;
        m_watch = FileDescriptor();
    }
    // Nothing reported since the last listing, by watches on every folder:
    // the index is as current as that listing left it.
    if (m_watch.valid() && !changesReported())
        return;
    m_watch = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    Watch watch{m_watch.get(), m_watch.valid()};
    ++m_scan;
    std::string keyword;
    std::set<std::pair<dev_t, ino_t>> visited;
    walk(
        folder, keyword, folder, visited,
        [this](std::string_view found, bool markdown, const struct stat& status,
               const std::filesystem::path& listed, std::string_view name) {
            this->found(found, markdown,
                        FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                     static_cast<std::uint64_t>(status.st_ino),
                                     static_cast<std::int64_t>(status.st_size),
                                     static_cast<std::int64_t>(status.st_mtim.tv_sec),
                                     static_cast<std::int64_t>(status.st_mtim.tv_nsec)},
                        listed, name);
            return true;
        },
        watch);
    if (!watch.complete)
        m_watch = FileDescriptor();
    m_unread.clear();
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->second.scan != m_scan) {
            entry = m_entries.erase(entry);
            continue;
        }
        if (entry->second.changed)
            m_unread.push_back(entry->first);
        ++entry;
    }
}

void PromptIndex::found(std::string_view keyword, bool markdown, const FileIdentity& identity,
                        const std::filesystem::path& listed, std::string_view name)
{
    auto place = m_entries.find(keyword);
    if (place == m_entries.end())
        place = m_entries.emplace(std::string(keyword), Entry{}).first;
    Entry& entry = place->second;
    // keyword.md wins over keyword.txt, whichever the listing gives first.
    if (entry.scan == m_scan && (entry.markdown || !markdown))
        return;
    entry.scan = m_scan;
    entry.markdown = markdown;
    entry.identity = identity;
    // A new entry has read nothing, so it differs from every file.
    entry.changed = identity != entry.identityRead;
    if (entry.changed)
        entry.file = listed / name;
}

bool PromptIndex::changesReported() const
{
    // Any event at all means a new listing: which one it was matters not.
    alignas(inotify_event) char events[4096];
    bool reported = false;
    while (true) {
        const ssize_t count = ::read(m_watch.get(), events, sizeof events);
        if (count > 0) {
            reported = true;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // Drained (EAGAIN), or the descriptor failed, which counts as a change.
        return reported || count == 0 || errno != EAGAIN;
    }
}

bool PromptIndex::readSome(std::size_t fileBudget, std::uintmax_t byteBudget)
{
    const PromptReader reader;
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    while (!m_unread.empty() && files < fileBudget && bytes < byteBudget) {
        const std::string keyword = std::move(m_unread.back());
        m_unread.pop_back();
        const auto entry = m_entries.find(keyword);
        if (entry == m_entries.end())
            continue;
        ++files;
        entry->second.changed = false;
        entry->second.identityRead = entry->second.identity;
        entry->second.searchable = false;
        entry->second.text.clear();
        entry->second.foldedText.clear();
        // A file above the limit is left out without being read.
        const auto size =
            static_cast<std::uintmax_t>(std::max<std::int64_t>(entry->second.identity.size, 0));
        if (size > PromptReader::sizeLimit)
            continue;
        bytes += size;
        PromptReader::Result read = reader.read(entry->second.file);
        if (auto* text = std::get_if<std::string>(&read)) {
            entry->second.foldedText = foldedCase(*text);
            entry->second.text = std::move(*text);
            entry->second.searchable = true;
        }
    }
    return m_unread.empty();
}

std::vector<PromptSearchMatch>
PromptIndex::search(const std::vector<std::string>& foldedWords) const
{
    std::vector<PromptSearchMatch> matches;
    if (foldedWords.empty())
        return matches;
    for (const auto& [keyword, entry] : m_entries) {
        if (!entry.searchable)
            continue;
        const std::string_view folded = entry.foldedText;
        std::size_t first = std::string_view::npos;
        bool all = true;
        for (const std::string& word : foldedWords) {
            const std::size_t at = folded.find(word);
            if (at == std::string_view::npos) {
                all = false;
                break;
            }
            first = std::min(first, at);
        }
        if (all)
            matches.push_back({keyword, lineAt(entry.text, folded, first)});
    }
    std::sort(matches.begin(), matches.end(),
              [](const auto& a, const auto& b) { return a.keyword < b.keyword; });
    return matches;
}

bool PromptIndex::containsPrompt(const std::filesystem::path& folder)
{
    bool any = false;
    std::string keyword;
    std::set<std::pair<dev_t, ino_t>> visited;
    Watch none;
    walk(
        folder, keyword, folder, visited,
        [&any](std::string_view, bool, const struct stat&, const std::filesystem::path&,
               std::string_view) {
            any = true;
            return false;
        },
        none);
    return any;
}

} // namespace wordlark
