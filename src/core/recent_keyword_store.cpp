/*
 * Keeps the recently used keywords in a small text file that is read again on each use, with
 * nothing held in memory between calls. Recording a keyword reads the list, moves the keyword to
 * the front and writes the whole list back. The same test for what a line can hold guards both
 * reading and writing.
 */
#include "recent_keyword_store.h"

#include "app_logger.h"
#include "posix_handles.h"
#include "unicode_text.h"
#include "user_directories.h"
#include "user_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

namespace wordlark {

namespace {

// Far more than a hundred keywords take; a larger file is read this far.
constexpr std::size_t readLimit = 256 * 1024;

bool holdsControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes of 0x80 and above could be negative where char is signed, and
        // every non-ASCII keyword would seem to hold a control character.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool isStorable(std::string_view keyword)
{
    return !keyword.empty() && isValidUtf8(keyword) && !holdsControlCharacter(keyword);
}

// The file's first bytes; empty when it is missing or no regular file.
std::string readBeginning(const std::filesystem::path& file)
{
    // O_NONBLOCK keeps the open from hanging if a named pipe stands at this path. The type is then
    // checked on the open descriptor, so it is that of the very file that gets read.
    const FileDescriptor descriptor(
        ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!descriptor.valid() || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    std::string bytes(readLimit, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count =
            ::read(descriptor.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop; what was read up to then is still
        // returned.
        if (count <= 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::filesystem::path RecentKeywordStore::filePath() const
{
    return UserDirectories::stateHome() / "Wordlark" / "recent-keywords";
}

std::vector<std::string> RecentKeywordStore::keywords() const
{
    const std::string bytes = readBeginning(filePath());
    std::vector<std::string> keywords;
    std::string_view rest = bytes;
    while (!rest.empty() && keywords.size() < maximumCount) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline is taken whole, and an empty rest then ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Skipped lines do not use up the limit, which counts the keywords kept so far.
        if (!isStorable(line) ||
            std::find(keywords.begin(), keywords.end(), line) != keywords.end())
            continue;
        keywords.emplace_back(line);
    }
    return keywords;
}

void RecentKeywordStore::record(const std::string& keyword) const
{
    if (!isStorable(keyword))
        return;
    std::vector<std::string> kept = keywords();
    // Erasing first keeps each keyword once: recording c into a, b, c gives c, a, b. A new keyword
    // on a full list makes 101, and the resize drops the oldest.
    std::erase(kept, keyword);
    kept.insert(kept.begin(), keyword);
    if (kept.size() > maximumCount)
        kept.resize(maximumCount);
    std::string text;
    for (const std::string& line : kept) {
        text += line;
        text += '\n';
    }
    const std::filesystem::path file = filePath();
    std::error_code error = UserFiles::createFolder(file.parent_path());
    if (!error)
        error = UserFiles::replaceFile(file, text);
    if (error)
        AppLogger::shared().log("recent keywords not saved: " + error.message());
}

} // namespace wordlark
