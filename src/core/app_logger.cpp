#include "app_logger.h"

#include "file_opener_port.h"
#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "user_directories.h"
#include "user_files.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unicode/utf8.h>

namespace wordlark {

namespace {

constexpr const char* directoryName = "Wordlark";
constexpr const char* fileName = "wordlark.log";
constexpr const char* previousFileName = "wordlark.log.1";

// One event per line, whatever a keyword or a file name holds: line breaks,
// other control characters (escape sequences for a terminal among them),
// Unicode's line separators and bytes that are no UTF-8 are written as
// escapes, and so is the backslash that starts them.
std::string escaped(std::string_view message)
{
    std::string text;
    text.reserve(message.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
    const auto length = static_cast<std::int32_t>(message.size());
    std::int32_t offset = 0;
    char hex[16];
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 character = 0;
        U8_NEXT(bytes, offset, length, character);
        if (character < 0) {
            for (std::int32_t i = start; i < offset; ++i) {
                std::snprintf(hex, sizeof hex, "\\x%02x", bytes[i]);
                text += hex;
            }
        } else if (character == '\\') {
            text += "\\\\";
        } else if (character == '\n') {
            text += "\\n";
        } else if (character == '\r') {
            text += "\\r";
        } else if (character == '\t') {
            text += "\\t";
        } else if (character < 0x20 || (character >= 0x7f && character < 0xa0)) {
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(character));
            text += hex;
        } else if (character == 0x2028 || character == 0x2029) {
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(character));
            text += hex;
        } else {
            text.append(message.substr(static_cast<std::size_t>(start),
                                       static_cast<std::size_t>(offset - start)));
        }
    }
    return text;
}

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
    record += escaped(message);
    record += '\n';

    // Failures are dropped: the log never gets in the way.
    const auto file = logFilePath();
    if (UserFiles::createFolder(file.parent_path()))
        return;
    // A full log makes room: it becomes the previous one, replacing that.
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) + record.size() > maximumSize)
        ::rename(file.c_str(), (file.parent_path() / previousFileName).c_str());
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
