#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace wordlark {

// The optional diagnostic log: one "YYYY-MM-DDTHH:MM:SSZ message\n" record per
// call while the loggingEnabled setting is on, control characters in the
// message escaped so that a record is always one line. Never reports a
// failure. A log that would grow beyond maximumSize becomes wordlark.log.1
// (replacing an older one) and a new log begins.
class AppLogger {
public:
    // Some ten thousand events: weeks of daily use, and two files at most.
    static constexpr std::uintmax_t maximumSize = 1024 * 1024;

    static AppLogger& shared();

    // Whether the loggingEnabled setting is on (off when nothing is stored).
    bool isEnabled() const;
    void log(std::string_view message) const;
    // Leaves an existing, empty log file, whether logging is on or off.
    void clearLog() const;
    // Creates the file when missing, then hands it to the desktop.
    void openLog() const;
    // $XDG_STATE_HOME/Wordlark/wordlark.log, recomputed on every use.
    std::filesystem::path logFilePath() const;

private:
    AppLogger() = default;
};

} // namespace wordlark
