#pragma once

#include "preferences.h"

#include <QFileSystemWatcher>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <filesystem>
#include <map>

namespace wordlark {

// Preferences in the settings file $XDG_CONFIG_HOME/Wordlark/Wordlark.conf
// (INI, keys in [General]), the file QSettings uses for organisation and
// application "Wordlark". Every write is flushed to disk at once. A file that
// cannot be read or written never fails a caller: reads then see only what
// this process wrote.
//
// The file is read afresh when it changed since it was last read, so a hand
// edit (or another program's) applies on the next use; the folder is watched
// too, and the keys whose values such a change altered are announced as if
// written here.
class QtPreferences final : public Preferences {
public:
    // Opens the file that settingsFile() names at this moment.
    QtPreferences();

    // Follows XDG_CONFIG_HOME as it is now; QSettings itself would keep the
    // location it found first for the rest of the process.
    static std::filesystem::path settingsFile();

    bool contains(std::string_view key) const override;
    bool boolValue(std::string_view key) const override;
    std::optional<std::int64_t> integerValue(std::string_view key) const override;
    std::optional<std::string> stringValue(std::string_view key) const override;

    void setBool(std::string_view key, bool value) override;
    void setInteger(std::string_view key, std::int64_t value) override;
    void setString(std::string_view key, std::string_view value) override;

    // The first problem met with the file (QSettings keeps the first one).
    QSettings::Status status() const { return m_settings.status(); }

private:
    // What tells one version of the file from another.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    using Values = std::map<QString, QVariant>;

    std::optional<std::string> storedText(std::string_view key) const;
    void store(std::string_view key, const QVariant& value);
    FileStamp fileStamp() const;
    // Reads the file again when it changed; returns whether it did.
    bool readIfChanged() const;
    Values values() const;
    // Announces the keys whose values changed on disk.
    void followFile();
    void watchFolder();

    mutable QSettings m_settings;
    mutable FileStamp m_stamp;
    Values m_announced;
    QFileSystemWatcher m_watcher;
    bool m_failureReported = false;
};

} // namespace wordlark
