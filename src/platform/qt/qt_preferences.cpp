#include "qt_preferences.h"

#include "preference_value.h"
#include "user_directories.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <sys/stat.h>
#include <vector>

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
    m_stamp = fileStamp();
    m_announced = values();
    // Editors save by writing a new file and renaming it over the old one,
    // which a watch of the file itself would lose: the folder is watched.
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher,
                     [this] { followFile(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_watcher,
                     [this] { followFile(); });
    watchFolder();
}

QtPreferences::FileStamp QtPreferences::fileStamp() const
{
    struct stat status {};
    if (::stat(QFile::encodeName(m_settings.fileName()).constData(), &status) != 0)
        return {};
    const auto nanoseconds = [](const timespec& time) {
        return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
    };
    return {.device = status.st_dev,
            .inode = status.st_ino,
            .size = status.st_size,
            .modified = nanoseconds(status.st_mtim),
            .changed = nanoseconds(status.st_ctim)};
}

bool QtPreferences::readIfChanged() const
{
    const FileStamp now = fileStamp();
    if (now == m_stamp)
        return false;
    m_stamp = now;
    // QSettings reads the file again when its size or time changed.
    m_settings.sync();
    return true;
}

QtPreferences::Values QtPreferences::values() const
{
    Values result;
    for (const QString& key : m_settings.allKeys())
        result.emplace(key, m_settings.value(key));
    return result;
}

void QtPreferences::followFile()
{
    // A folder that appeared or a file written anew is watched from now on.
    watchFolder();
    readIfChanged();
    const Values now = values();
    std::vector<std::string> changed;
    for (const auto& [key, value] : now) {
        const auto before = m_announced.find(key);
        if (before == m_announced.end() || before->second != value)
            changed.push_back(key.toStdString());
    }
    for (const auto& [key, value] : m_announced) {
        if (!now.contains(key))
            changed.push_back(key.toStdString());
    }
    m_announced = now;
    for (const std::string& key : changed)
        announceChange(key);
}

void QtPreferences::watchFolder()
{
    const QFileInfo file(m_settings.fileName());
    // Until the folder exists, the nearest one above it that does, where it
    // will appear.
    QString path = file.absolutePath();
    while (!QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).absolutePath();
    if (!m_watcher.directories().contains(path))
        m_watcher.addPath(path);
    if (file.exists() && !m_watcher.files().contains(file.absoluteFilePath()))
        m_watcher.addPath(file.absoluteFilePath());
}

std::filesystem::path QtPreferences::settingsFile()
{
    return UserDirectories::configHome() / "Wordlark" / "Wordlark.conf";
}

bool QtPreferences::contains(std::string_view key) const
{
    readIfChanged();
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
    readIfChanged();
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
    // A hand edit made meanwhile is read first: only this key is replaced.
    readIfChanged();
    m_settings.setValue(keyName(key), value);
    // QSettings would write later from the event loop; another process and a
    // crash right after should see the value already.
    m_settings.sync();
    m_stamp = fileStamp();
    m_announced = values();
    watchFolder();
    if (m_settings.status() == QSettings::AccessError && !m_failureReported) {
        m_failureReported = true;
        qWarning("wordlark: cannot write %s; settings changes last until quit",
                 qPrintable(m_settings.fileName()));
    }
    announceChange(key);
}

} // namespace wordlark
