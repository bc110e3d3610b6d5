#include "user_files.h"

#include "posix_handles.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace wordlark::UserFiles {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

bool isDirectory(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::error_code makeDirectory(const std::filesystem::path& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) == 0)
        return {};
    if (errno != EEXIST)
        return lastError();
    // Something else by that name: report it as what the caller meets next.
    return isDirectory(path) ? std::error_code{} : std::make_error_code(std::errc::not_a_directory);
}

std::error_code writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// A new file beside the target that disappears again unless it was renamed
// over the target.
class TemporarySibling {
public:
    explicit TemporarySibling(const std::filesystem::path& target) { create(target); }
    ~TemporarySibling()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    std::error_code error() const { return m_error; }
    int fd() const { return m_file.get(); }
    const std::filesystem::path& path() const { return m_path; }

    std::error_code close() { return m_file.close() ? std::error_code{} : lastError(); }

    std::error_code renameOver(const std::filesystem::path& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return lastError();
        m_path.clear();
        return {};
    }

private:
    // Like mkstemp, but with mode 0666 so the umask decides, as for any other
    // file the user's programs write.
    void create(const std::filesystem::path& target)
    {
        static constexpr char letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        thread_local std::mt19937_64 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
        // Appended piece by piece: GCC 12 at -O3 takes the chained operator+
        // for an overlapping copy (a false -Wrestrict).
        std::string prefix = ".";
        prefix += target.filename().string();
        prefix += '.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix;
            for (int i = 0; i < 8; ++i)
                name += letters[pick(random)];
            const auto candidate = target.parent_path() / name;
            m_file = FileDescriptor(
                ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (m_file.valid()) {
                m_path = candidate;
                return;
            }
            if (errno != EEXIST) {
                m_error = lastError();
                return;
            }
        }
        m_error = std::make_error_code(std::errc::file_exists);
    }

    std::filesystem::path m_path;
    FileDescriptor m_file;
    std::error_code m_error;
};

// The bytes written whole into the temporary file, which is then closed.
std::error_code fill(TemporarySibling& temporary, std::string_view bytes)
{
    if (const auto error = temporary.error())
        return error;
    if (const auto error = writeAll(temporary.fd(), bytes))
        return error;
    return temporary.close();
}

} // namespace

std::error_code createFolder(const std::filesystem::path& folder)
{
    auto last = folder.lexically_normal();
    if (!last.has_filename())
        last = last.parent_path(); // "a/b/" names the folder b
    std::filesystem::path prefix;
    for (const auto& component : last) {
        prefix /= component;
        if (component == "/" || component.empty())
            continue;
        if (const auto error = makeDirectory(prefix, prefix == last ? 0777 : 0700))
            return error;
    }
    return {};
}

std::error_code replaceFile(const std::filesystem::path& file, std::string_view bytes)
{
    TemporarySibling temporary(file);
    if (const auto error = fill(temporary, bytes))
        return error;
    return temporary.renameOver(file);
}

std::error_code createFile(const std::filesystem::path& file, std::string_view bytes)
{
    TemporarySibling temporary(file);
    if (const auto error = fill(temporary, bytes))
        return error;
    // A hard link takes the name only when it is free; the temporary name
    // goes with the sibling.
    if (::link(temporary.path().c_str(), file.c_str()) == 0)
        return {};
    if (errno != EPERM && errno != EOPNOTSUPP)
        return lastError();
    // A file system without hard links: the file is written in place.
    FileDescriptor out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out.valid())
        return lastError();
    if (const auto error = writeAll(out.get(), bytes)) {
        ::unlink(file.c_str());
        return error;
    }
    return out.close() ? std::error_code{} : lastError();
}

std::error_code appendToFile(const std::filesystem::path& file, std::string_view bytes)
{
    // O_NONBLOCK changes nothing for a regular file.
    FileDescriptor out(
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!out.valid())
        return lastError();
    if (const auto error = writeAll(out.get(), bytes))
        return error;
    return out.close() ? std::error_code{} : lastError();
}

} // namespace wordlark::UserFiles
