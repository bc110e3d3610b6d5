#include "qt_preferences.h"

#include "preference_value.h"
#include "user_directories.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace wordlark {

namespace {

QString keyName(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

QString fileName(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

QtPreferences::QtPreferences() : m_settings(fileName(settingsFile()), QSettings::NativeFormat)
{
    if (m_settings.status() == QSettings::FormatError)
        qWarning("wordlark: %s is not a valid settings file; its values are ignored",
                 qPrintable(m_settings.fileName()));
}

std::filesystem::path QtPreferences::settingsFile()
{
    return UserDirectories::configHome() / "Wordlark" / "Wordlark.conf";
}

bool QtPreferences::contains(std::string_view key) const
{
    return m_settings.contains(keyName(key));
}

bool QtPreferences::boolValue(std::string_view key) const
{
    const auto text = storedText(key);
    return text && PreferenceValue::fromText(*text).toBool();
}

std::optional<std::int64_t> QtPreferences::integerValue(std::string_view key) const
{
    const auto text = storedText(key);
    return text ? PreferenceValue::fromText(*text).toInteger() : std::nullopt;
}

std::optional<std::string> QtPreferences::stringValue(std::string_view key) const
{
    return storedText(key);
}

void QtPreferences::setBool(std::string_view key, bool value)
{
    store(key, QVariant(value));
}

void QtPreferences::setInteger(std::string_view key, std::int64_t value)
{
    store(key, QVariant(qlonglong{value}));
}

void QtPreferences::setString(std::string_view key, std::string_view value)
{
    store(key, QVariant(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()))));
}

std::optional<std::string> QtPreferences::storedText(std::string_view key) const
{
    const QString name = keyName(key);
    if (!m_settings.contains(name))
        return std::nullopt;
    // The file keeps text only. Reading a value written in this run as text
    // too makes it behave exactly as it will after a restart.
    const QVariant value = m_settings.value(name);
    // A value with unquoted commas, as a person writes a list by hand, comes
    // back as a list: read it as the text it was.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

void QtPreferences::store(std::string_view key, const QVariant& value)
{
    m_settings.setValue(keyName(key), value);
    // QSettings would write later from the event loop; another process and a
    // crash right after should see the value already.
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError && !m_failureReported) {
        m_failureReported = true;
        qWarning("wordlark: cannot write %s; settings changes last until quit",
                 qPrintable(m_settings.fileName()));
    }
    announceChange(key);
}

} // namespace wordlark
