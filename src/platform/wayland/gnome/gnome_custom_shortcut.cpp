/*
 * Keeps one custom keyboard shortcut in GNOME's settings by running the gsettings program and
 * following it through callbacks, so no caller is blocked. Binding, removing and asking whether it
 * is bound start by reading the list of shortcut paths; moving reads just the binding. Writes then
 * run one process after another, since their order matters. Done receives nothing on success and a
 * message on failure. The processes are children of m_processes, which bounds their life to that
 * of the object.
 */
#include "gnome_custom_shortcut.h"

#include "gsettings_text.h"
#include "program_command.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

namespace wordlark::gnome {

namespace {

const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
const char* listKey = "custom-keybindings";
// A relocatable schema: it has no fixed path, so each use must name the shortcut's path as well.
const char* shortcutSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const char* folderRoot = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// gsettings answers in milliseconds; dconf's service may need starting
// first. Nothing waits for it: this only ends one that hangs.
constexpr std::chrono::milliseconds gsettingsTimeout{5000};

// Output is set whenever the program succeeded, even if it printed nothing, as after a set;
// failure has meaning only without output.
struct GsettingsResult {
    std::optional<std::string> output;
    std::string failure;
};
using GsettingsHandler = std::function<void(const GsettingsResult&)>;

// Runs gsettings without waiting and hands its result over when it ends, or
// fails it when it has not ended in time; nothing once the context is gone.
void runGsettings(const QStringList& arguments, QObject* context, GsettingsHandler then)
{
    auto* process = new QProcess(context);
    // Shared by the error, finish and timeout handlers, so that whichever comes first uses it up
    // for the others.
    const auto finish = std::make_shared<GsettingsHandler>(std::move(then));
    const auto end = [process, finish](const GsettingsResult& result) {
        process->disconnect();
        process->deleteLater();
        // The exchange leaves the shared handler empty, so a second ending, such as the timer
        // firing before the deferred deletion, calls nothing. The local copy keeps the handler
        // alive while it runs.
        if (auto then = std::exchange(*finish, nullptr))
            then(result);
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, end](QProcess::ProcessError error) {
                         // A program that fails to start emits no finished signal, so it is
                         // reported here. Other errors, such as a crash, are left to the finished
                         // handler or the timeout.
                         if (error == QProcess::FailedToStart)
                             end({std::nullopt, "the gsettings program cannot be run (" +
                                                    process->errorString().toStdString() + ")"});
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, end, command = arguments.first()](int exitCode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || exitCode != 0)
                end({std::nullopt, "gsettings " + command.toStdString() + " failed: " +
                                       QString::fromUtf8(process->readAllStandardError())
                                           .trimmed()
                                           .toStdString()});
            else
                end({process->readAllStandardOutput().toStdString(), {}});
        });
    // The timer is bound to the process and lapses with it. After the kill, end disconnects the
    // signals, so the killed process is not reported again as a failed one.
    QTimer::singleShot(gsettingsTimeout, process, [process, end] {
        process->kill();
        end({std::nullopt, "gsettings did not finish"});
    });
    // Started last, with the handlers already connected, so that an immediate failure is not
    // missed.
    process->start(QStringLiteral("gsettings"), arguments);
}

// Runs the gsettings calls one after another; the first failure ends them.
void runAll(std::vector<QStringList> calls, QObject* context,
            const std::function<void(const std::optional<std::string>&)>& done)
{
    // Ends the recursion as well as serving an empty list: three calls run with 3, 2 and 1 left,
    // and the round with 0 reports success. Calls made before a failure are not undone.
    if (calls.empty()) {
        done(std::nullopt);
        return;
    }
    const QStringList first = calls.front();
    calls.erase(calls.begin());
    runGsettings(first, context,
                 [calls = std::move(calls), context, done](const GsettingsResult& result) {
                     if (!result.output)
                         done(result.failure);
                     else
                         runAll(calls, context, done);
                 });
}

std::string withContext(const std::string& failure)
{
    return "GNOME's custom keyboard shortcuts cannot be changed: " + failure;
}

// Either the paths or a failure that already carries the context text, so callers pass it on as it
// is.
struct ShortcutList {
    std::optional<std::vector<std::string>> paths;
    std::string failure;
};

void readList(QObject* context, std::function<void(const ShortcutList&)> then)
{
    runGsettings({"get", listSchema, listKey}, context,
                 [then = std::move(then)](const GsettingsResult& read) {
                     if (!read.output) {
                         then({std::nullopt, withContext(read.failure)});
                         return;
                     }
                     // Output that does not parse is a failure, not an empty list: writing back
                     // from an empty one would drop the user's other shortcuts.
                     auto paths = parseGsettingsStringList(*read.output);
                     if (!paths) {
                         then({std::nullopt, withContext("the list of shortcuts reads \"" +
                                                         *read.output + "\"")});
                         return;
                     }
                     then({std::move(paths), {}});
                 });
}

// Gives the schema:path form that gsettings expects for a relocatable schema.
QString schemaAndPath(const std::string& path)
{
    return QString::fromLatin1(shortcutSchema) + ':' + QString::fromStdString(path);
}

QStringList setList(const std::vector<std::string>& paths)
{
    return {"set", listSchema, listKey, QString::fromStdString(gsettingsStringList(paths))};
}

} // namespace

// The path is built from m_folder because the parameter has been moved from. A folder "example"
// gives a path ending in "custom-keybindings/example/", and the list is searched for exactly this
// text, closing slash included.
GnomeCustomShortcut::GnomeCustomShortcut(std::string folder)
    : m_folder(std::move(folder)), m_path(folderRoot + m_folder + "/"),
      m_processes(std::make_unique<QObject>())
{
}

GnomeCustomShortcut::~GnomeCustomShortcut() = default;

void GnomeCustomShortcut::bind(const std::string& accelerator,
                               const std::vector<std::string>& command, Done done,
                               const std::string& name)
{
    // The keys first: the daemon never sees a listed shortcut without its command.
    std::vector<QStringList> calls;
    for (const auto& [key, value] :
         {std::pair{"name", name}, std::pair{"command", wayland::shellCommandLine(command)},
          std::pair{"binding", accelerator}})
        calls.push_back(
            {"set", schemaAndPath(m_path), key, QString::fromStdString(gsettingsString(value))});
    QObject* context = m_processes.get();
    readList(context, [this, calls = std::move(calls), context, done](const ShortcutList& list) {
        if (!list.paths) {
            done(list.failure);
            return;
        }
        // Copied because the captured vector is const inside the lambda.
        std::vector<QStringList> all = calls;
        // A path already listed is not added again, so binding anew makes three calls, and a first
        // binding four, with the list last.
        if (std::find(list.paths->begin(), list.paths->end(), m_path) == list.paths->end()) {
            std::vector<std::string> paths = *list.paths;
            paths.push_back(m_path);
            all.push_back(setList(paths));
        }
        runAll(std::move(all), context, [done](const std::optional<std::string>& failure) {
            done(failure ? std::optional<std::string>(withContext(*failure)) : std::nullopt);
        });
    });
}

void GnomeCustomShortcut::moveTo(const std::string& accelerator, Done done)
{
    // Compared and written in gsettings' own quoted text form, the form in which get prints the
    // value.
    const std::string wanted = gsettingsString(accelerator);
    QObject* context = m_processes.get();
    runGsettings({"get", schemaAndPath(m_path), "binding"}, context,
                 [this, wanted, context, done](const GsettingsResult& read) {
                     if (!read.output) {
                         done(withContext(read.failure));
                         return;
                     }
                     // The printed value ends in a newline, hence the trimming. An equal binding
                     // counts as success without a write.
                     if (QString::fromStdString(*read.output).trimmed().toStdString() == wanted) {
                         done(std::nullopt);
                         return;
                     }
                     runGsettings(
                         {"set", schemaAndPath(m_path), "binding", QString::fromStdString(wanted)},
                         context, [done](const GsettingsResult& written) {
                             done(written.output
                                      ? std::nullopt
                                      : std::optional<std::string>(withContext(written.failure)));
                         });
                 });
}

void GnomeCustomShortcut::remove(Done done)
{
    QObject* context = m_processes.get();
    readList(context, [this, context, done](const ShortcutList& list) {
        if (!list.paths) {
            done(list.failure);
            return;
        }
        std::vector<QStringList> calls;
        std::vector<std::string> paths = *list.paths;
        paths.erase(std::remove(paths.begin(), paths.end(), m_path), paths.end());
        // The sizes differ only if the path was listed. With three paths including this one, two
        // are written back; without it, the list is left alone and just the resets run.
        if (paths.size() != list.paths->size())
            calls.push_back(setList(paths));
        // Reset after the list is written, the reverse of binding, so a shortcut still listed does
        // not lose its command.
        for (const char* key : {"name", "command", "binding"})
            calls.push_back({"reset", schemaAndPath(m_path), key});
        runAll(std::move(calls), context, [done](const std::optional<std::string>& failure) {
            done(failure ? std::optional<std::string>(withContext(*failure)) : std::nullopt);
        });
    });
}

// Answers whether the path is in the list, without looking at the binding itself; an unreadable
// list gives no value rather than false.
void GnomeCustomShortcut::readBound(std::function<void(std::optional<bool>)> done)
{
    readList(m_processes.get(), [this, done = std::move(done)](const ShortcutList& list) {
        if (!list.paths)
            done(std::nullopt);
        else
            done(std::find(list.paths->begin(), list.paths->end(), m_path) != list.paths->end());
    });
}

} // namespace wordlark::gnome
