#include "prompt_reader.h"

#include "posix_handles.h"
#include "unicode_text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wordlark {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Reads to the end of the file, but never more than one byte past the limit
// (a file may grow while it is read); false on any read error.
bool readAll(int descriptor, std::size_t expectedSize, std::string& bytes)
{
    constexpr auto cap = static_cast<std::size_t>(PromptReader::sizeLimit) + 1;
    bytes.resize(std::min(expectedSize + 1, cap));
    std::size_t filled = 0;
    while (filled < cap) {
        if (filled == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, cap));
        const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return true;
}

} // namespace

PromptReader::Result PromptReader::read(const std::filesystem::path& file) const
{
    const std::string& path = file.native();
    if (path.find('\0') != std::string::npos)
        return PromptReadError::couldNotRead();

    // Only regular files are prompts. A named pipe would block the open or the
    // read, and a device such as /dev/zero never ends, so anything else is
    // refused before it is opened and again on the opened descriptor, in case
    // the entry was swapped in between.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return PromptReadError::couldNotRead();
    const FileDescriptor descriptor(
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (descriptor.get() < 0)
        return PromptReadError::couldNotRead();
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return PromptReadError::couldNotRead();
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > sizeLimit)
        return PromptReadError::tooLarge(size);

    std::string text;
    if (!readAll(descriptor.get(), static_cast<std::size_t>(size), text))
        return PromptReadError::couldNotRead();
    if (text.size() > sizeLimit)
        return PromptReadError::tooLarge(text.size());
    if (!isValidUtf8(text))
        return PromptReadError::couldNotRead();
    // A byte-order mark is no part of the prompt; pasted, it would be an
    // invisible character in front of the text.
    if (text.starts_with(byteOrderMark))
        text.erase(0, byteOrderMark.size());
    return text;
}

} // namespace wordlark
