#include "gnome_custom_shortcut.h"

#include "program_command.h"

#include "gsettings_text.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <string_view>

namespace wordlark::gnome {

namespace {

const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
const char* listKey = "custom-keybindings";
const char* shortcutSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const char* folderRoot = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// gsettings answers in milliseconds; dconf's service may need starting first.
constexpr int gsettingsTimeoutMilliseconds = 5000;

struct GsettingsResult {
    std::optional<std::string> output;
    std::string failure;
};

GsettingsResult runGsettings(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    if (!process.waitForStarted(gsettingsTimeoutMilliseconds))
        return {std::nullopt, "the gsettings program cannot be run (" +
                                  process.errorString().toStdString() + ")"};
    if (!process.waitForFinished(gsettingsTimeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return {std::nullopt, "gsettings did not finish"};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {std::nullopt,
                "gsettings " + arguments.first().toStdString() + " failed: " +
                    QString::fromUtf8(process.readAllStandardError()).trimmed().toStdString()};
    return {process.readAllStandardOutput().toStdString(), {}};
}

std::string withContext(const std::string& failure)
{
    return "GNOME's custom keyboard shortcuts cannot be changed: " + failure;
}

struct ShortcutList {
    std::optional<std::vector<std::string>> paths;
    std::string failure;
};

ShortcutList readList()
{
    const auto read = runGsettings({"get", listSchema, listKey});
    if (!read.output)
        return {std::nullopt, withContext(read.failure)};
    auto paths = parseGsettingsStringList(*read.output);
    if (!paths)
        return {std::nullopt, withContext("the list of shortcuts reads \"" + *read.output + "\"")};
    return {std::move(paths), {}};
}

QString schemaAndPath(const std::string& path)
{
    return QString::fromLatin1(shortcutSchema) + ':' + QString::fromStdString(path);
}

} // namespace

GnomeCustomShortcut::GnomeCustomShortcut(std::string folder)
    : m_folder(std::move(folder)), m_path(folderRoot + m_folder + "/")
{
}

std::optional<std::string> GnomeCustomShortcut::bind(const std::string& accelerator,
                                                     const std::vector<std::string>& command,
                                                     const std::string& name)
{
    const ShortcutList list = readList();
    if (!list.paths)
        return list.failure;
    // The keys first: the daemon never sees a listed shortcut without its command.
    for (const auto& [key, value] :
         {std::pair{"name", name}, std::pair{"command", wayland::shellCommandLine(command)},
          std::pair{"binding", accelerator}}) {
        const auto written = runGsettings(
            {"set", schemaAndPath(m_path), key, QString::fromStdString(gsettingsString(value))});
        if (!written.output)
            return withContext(written.failure);
    }
    if (std::find(list.paths->begin(), list.paths->end(), m_path) != list.paths->end())
        return std::nullopt;
    std::vector<std::string> paths = *list.paths;
    paths.push_back(m_path);
    const auto listed = runGsettings(
        {"set", listSchema, listKey, QString::fromStdString(gsettingsStringList(paths))});
    if (!listed.output)
        return withContext(listed.failure);
    return std::nullopt;
}

std::optional<std::string> GnomeCustomShortcut::moveTo(const std::string& accelerator)
{
    const std::string wanted = gsettingsString(accelerator);
    const auto read = runGsettings({"get", schemaAndPath(m_path), "binding"});
    if (!read.output)
        return withContext(read.failure);
    if (QString::fromStdString(*read.output).trimmed().toStdString() == wanted)
        return std::nullopt;
    const auto written =
        runGsettings({"set", schemaAndPath(m_path), "binding", QString::fromStdString(wanted)});
    if (!written.output)
        return withContext(written.failure);
    return std::nullopt;
}

std::optional<std::string> GnomeCustomShortcut::remove()
{
    const ShortcutList list = readList();
    if (!list.paths)
        return list.failure;
    std::vector<std::string> paths = *list.paths;
    paths.erase(std::remove(paths.begin(), paths.end(), m_path), paths.end());
    if (paths.size() != list.paths->size()) {
        const auto listed = runGsettings(
            {"set", listSchema, listKey, QString::fromStdString(gsettingsStringList(paths))});
        if (!listed.output)
            return withContext(listed.failure);
    }
    for (const char* key : {"name", "command", "binding"}) {
        const auto reset = runGsettings({"reset", schemaAndPath(m_path), key});
        if (!reset.output)
            return withContext(reset.failure);
    }
    return std::nullopt;
}

std::optional<bool> GnomeCustomShortcut::isBound()
{
    const ShortcutList list = readList();
    if (!list.paths)
        return std::nullopt;
    return std::find(list.paths->begin(), list.paths->end(), m_path) != list.paths->end();
}

} // namespace wordlark::gnome
