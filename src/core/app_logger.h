#pragma once

#include <filesystem>
#include <string_view>

namespace wordlark {

// The optional diagnostic log: one "YYYY-MM-DDTHH:MM:SSZ message\n" record per
// call while the loggingEnabled setting is on. Never reports a failure.
class AppLogger {
public:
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
