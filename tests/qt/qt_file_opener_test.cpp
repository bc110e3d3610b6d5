/*
 * Puts a recording script ahead of the desktop's opener on PATH, opens a file whose name needs URL
 * encoding, and checks the one argument the script was given. The script runs as a process of its
 * own, so the test waits for its record before reading it.
 */
#include "qt_file_opener.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace wordlark {
namespace {

namespace fs = std::filesystem;

// Waits for a file that another process moves into place, handling Qt events
// meanwhile.
std::string awaitFile(const fs::path& file)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return test::readFile(file);
}

// The desktop's opener, xdg-open, replaced by a script that writes down how
// many arguments it was given and each of them on a line.
TEST(QtFileOpenerTest, HandsTheFileToXdgOpenAsAFileUrl)
{
    const test::TemporaryFolder folder;
    const auto record = folder.path() / "arguments";
    // The record is written beside the script and only then moved into place, so the waiting test
    // does not find it half written.
    const auto script =
        folder.write("bin/xdg-open", "#!/bin/sh\n"
                                     "{ echo \"$#\"; printf '%s\\n' \"$@\"; } > \"$0.part\"\n"
                                     "mv \"$0.part\" '" +
                                         record.string() + "'\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // The script's folder comes first and wins the lookup; the old entries stay, since the script
    // itself needs mv.
    const test::ScopedEnvironment searchPath("PATH",
                                             (folder.path() / "bin").string() + ":" +
                                                 (path != nullptr ? path : "/usr/bin:/bin"));

    const auto log = folder.write("state/Wordlark/word lark \xC3\xA9.log", "");
    QtFileOpener().open(log.string());

    const std::string arguments = awaitFile(record);
    ASSERT_FALSE(arguments.empty()) << "xdg-open was not started";
    const auto firstLineEnd = arguments.find('\n');
    EXPECT_EQ(arguments.substr(0, firstLineEnd), "1");
    // Drops the count's line and the final newline. With a count of 1 and the argument abc the
    // record has 6 characters and its first newline at 1, so 3 characters are taken from position
    // 2.
    const std::string argument =
        arguments.substr(firstLineEnd + 1, arguments.size() - firstLineEnd - 2);
    const QUrl url(QString::fromStdString(argument));
    EXPECT_EQ(url.scheme(), "file") << argument;
    EXPECT_EQ(url.toLocalFile().toStdString(), log.string()) << argument;
}

} // namespace
} // namespace wordlark
