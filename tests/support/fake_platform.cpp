/*
 * Redirects the home and state folders, installs its own fakes as the platform's ports, and reads
 * the log back as plain messages.
 */
#include "fake_platform.h"

#include "app_logger.h"
#include "preference_keys.h"

#include <sstream>

namespace wordlark::test {

namespace {
// "2025-01-31T14:05:09Z " before every message.
constexpr std::size_t timestampLength = 21;
} // namespace

// Members are built in declaration order: the folder before the variables that take its path, the
// fakes before the installation that receives their addresses.
FakePlatform::FakePlatform()
    : m_homeVariable("HOME", m_home.path().string()),
      m_stateVariable("XDG_STATE_HOME", (m_home.path() / ".local/state").string()),
      m_installation(PlatformPorts{
          .preferences = &preferences,
          .clipboard = &clipboard,
          .clipboardSnapshot = &clipboardSnapshot,
          .accessibility = &accessibility,
          .workspace = &workspace,
          .keystroke = &keystroke,
          .mainQueue = &mainQueue,
          .fileOpener = &fileOpener,
          .inputSource = &inputSource,
          .hotKey = &hotKey,
          .keyMonitor = &keyMonitor,
          .notifications = &notifications,
      })
{
}

void FakePlatform::enableLogging()
{
    preferences.setBool(PreferenceKeys::loggingEnabled, true);
}

std::vector<std::string> FakePlatform::logLines() const
{
    std::istringstream content(readFile(AppLogger::shared().logFilePath()));
    std::vector<std::string> lines;
    // The line "2025-01-31T14:05:09Z ready" becomes "ready"; one under 21 characters is kept
    // whole, since substr throws when it starts past the end.
    for (std::string line; std::getline(content, line);)
        lines.push_back(line.size() >= timestampLength ? line.substr(timestampLength) : line);
    return lines;
}

} // namespace wordlark::test
