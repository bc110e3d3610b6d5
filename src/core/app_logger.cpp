#include "app_logger.h"

#include "file_opener_port.h"
#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "user_directories.h"
#include "user_files.h"

#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace wordlark {

namespace {

constexpr const char* directoryName = "Wordlark";
constexpr const char* fileName = "wordlark.log";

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

bool existsAnything(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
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

    // Failures are dropped: the log never gets in the way.
    const auto file = logFilePath();
    if (UserFiles::createFolder(file.parent_path()))
        return;
    if (existsAnything(file))
        static_cast<void>(UserFiles::appendToFile(file, record));
    else
        static_cast<void>(UserFiles::replaceFile(file, record));
}

void AppLogger::clearLog() const
{
    const auto file = logFilePath();
    if (!UserFiles::createFolder(file.parent_path()))
        static_cast<void>(UserFiles::replaceFile(file, {}));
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
