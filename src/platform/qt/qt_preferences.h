#pragma once

#include "preferences.h"

#include <QSettings>
#include <filesystem>

namespace wordlark {

// Preferences in the settings file $XDG_CONFIG_HOME/Wordlark/Wordlark.conf
// (INI, keys in [General]), the file QSettings uses for organisation and
// application "Wordlark". Every write is flushed to disk at once. A file that
// cannot be read or written never fails a caller: reads then see only what
// this process wrote.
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
    std::optional<std::string> storedText(std::string_view key) const;
    void store(std::string_view key, const QVariant& value);

    QSettings m_settings;
    bool m_failureReported = false;
};

} // namespace wordlark
