#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wordlark::test {

// A program started in the background for a test, ended (SIGTERM, then
// SIGKILL) and reaped when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool isRunning();
    // Ends the process now; returns its wait status (or -1 when already gone).
    int stop();
    // Waits for the process to end by itself; its wait status (also when
    // isRunning() saw it end), or none when it still runs after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    std::optional<int> m_exitStatus;
};

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output only
};

// Runs a program to its end and returns its exit code and standard output.
CommandResult runCommand(const std::vector<std::string>& argv);

} // namespace wordlark::test
