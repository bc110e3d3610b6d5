#include "app_logger.h"

#include "file_opener_port.h"
#include "platform.h"
#include "posix_handles.h"
#include "preference_keys.h"
#include "preferences.h"
#include "user_directories.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace wordlark {

namespace {

constexpr const char* directoryName = "Wordlark";
constexpr const char* fileName = "wordlark.log";

// A new file beside the target that disappears again unless it was renamed
// over the target.
class TemporarySibling {
public:
    explicit TemporarySibling(const std::filesystem::path& target) : m_file(create(target)) {}
    ~TemporarySibling()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    FileDescriptor& file() { return m_file; }

    bool renameOver(const std::filesystem::path& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    // Like mkstemp, but created with mode 0666 so the umask decides, as for
    // any other file the user's programs write: the log should not turn
    // private just because it was replaced as a whole.
    int create(const std::filesystem::path& target)
    {
        static constexpr char letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        thread_local std::mt19937_64 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
        const std::string prefix = "." + target.filename().string() + ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix;
            for (int i = 0; i < 8; ++i)
                name += letters[pick(random)];
            const auto candidate = target.parent_path() / name;
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_path = candidate;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
        }
        return -1;
    }

    // Declared first: create() fills it while m_file is being initialised.
    std::filesystem::path m_path;
    FileDescriptor m_file;
};

std::optional<std::string> currentTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (::gmtime_r(&now, &parts) == nullptr)
        return std::nullopt;
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    if (length == 0)
        return std::nullopt;
    return std::string(text, length);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool isDirectory(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool existsAnything(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool makeDirectory(const std::filesystem::path& path, mode_t mode)
{
    if (::mkdir(path.c_str(), mode) == 0)
        return true;
    return errno == EEXIST && isDirectory(path);
}

// Creates the directory and whatever is missing above it, each with the mode.
bool makeDirectories(const std::filesystem::path& path, mode_t mode)
{
    std::filesystem::path prefix;
    for (const auto& component : path) {
        prefix /= component;
        if (component == "/" || component.empty())
            continue;
        if (!makeDirectory(prefix, mode))
            return false;
    }
    return true;
}

// The state directory is made private when it has to be created, as the XDG
// base directory rules ask; the Wordlark folder inside follows the umask.
bool createLogDirectory(const std::filesystem::path& logFile)
{
    const auto folder = logFile.parent_path();
    return makeDirectories(folder.parent_path(), 0700) && makeDirectory(folder, 0777);
}

bool appendToExisting(const std::filesystem::path& file, std::string_view bytes)
{
    // O_NONBLOCK: a FIFO without a reader at the log's place must not hang
    // the caller; for a regular file it changes nothing.
    FileDescriptor out(
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!out.valid())
        return false;
    if (!writeAll(out.get(), bytes))
        return false;
    return out.close();
}

bool writeAtomically(const std::filesystem::path& file, std::string_view bytes)
{
    TemporarySibling temporary(file);
    if (!temporary.file().valid())
        return false;
    if (!writeAll(temporary.file().get(), bytes))
        return false;
    if (!temporary.file().close())
        return false;
    return temporary.renameOver(file);
}

} // namespace

AppLogger& AppLogger::shared()
{
    // Function-local statics are initialised exactly once, even when two first
    // uses race.
    static AppLogger logger;
    return logger;
}

bool AppLogger::isEnabled() const
{
    return Platform::preferences().boolValue(PreferenceKeys::loggingEnabled);
}

void AppLogger::log(std::string_view message) const
{
    if (!isEnabled())
        return;
    const auto timestamp = currentTimestamp();
    if (!timestamp)
        return;
    std::string record = *timestamp;
    record += ' ';
    record += message;
    record += '\n';

    const auto file = logFilePath();
    if (!createLogDirectory(file))
        return;
    if (existsAnything(file))
        appendToExisting(file, record);
    else
        writeAtomically(file, record);
}

void AppLogger::clearLog() const
{
    const auto file = logFilePath();
    if (!createLogDirectory(file))
        return;
    writeAtomically(file, {});
}

void AppLogger::openLog() const
{
    const auto file = logFilePath();
    if (!existsAnything(file))
        clearLog();
    Platform::fileOpener().open(file.string());
}

std::filesystem::path AppLogger::logFilePath() const
{
    return UserDirectories::stateHome() / directoryName / fileName;
}

} // namespace wordlark
