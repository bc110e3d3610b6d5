#pragma once

#include "child_process.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wordlark::test {

// A user session for the built wordlark program: a temporary home with its
// own XDG folders, logging switched on, and the environment pointing at it
// while the object lives. Runs wordlark and reads its log.
class WordlarkSession {
public:
    WordlarkSession();
    ~WordlarkSession();
    WordlarkSession(const WordlarkSession&) = delete;
    WordlarkSession& operator=(const WordlarkSession&) = delete;

    static const std::string& program();

    const TemporaryFolder& home() const { return m_home; }
    std::filesystem::path runtimeFolder() const;
    std::filesystem::path socketPath() const;
    std::filesystem::path preferencesFile() const;
    std::filesystem::path logFile() const;

    // Starts the resident program and waits until it has registered its hot
    // key (and so listens); none when it did not get that far.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments = {});
    // The same, with the program's standard error written to a file.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                        const std::filesystem::path& standardError);

    // Runs wordlark to its end.
    CommandResult run(const std::vector<std::string>& arguments) const;
    // Runs wordlark to its end and returns what it wrote to standard error.
    CommandResult runForErrors(const std::vector<std::string>& arguments) const;

    // How many log lines hold exactly this phrase after their timestamp.
    int logCount(const std::string& phrase) const;
    // Runs the Qt event loop until the log holds the phrase `count` times.
    bool waitForLogCount(const std::string& phrase, int count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    TemporaryFolder m_home;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_environment;
};

// Whether a visible window of class Wordlark with exactly this title exists.
bool wordlarkWindowShown(const std::string& title);

} // namespace wordlark::test
