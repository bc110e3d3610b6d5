#include "sway_session.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace wordlark::test {

namespace {

// sway runs the configuration's exec lines once it serves clients; this one
// reports the display and the IPC socket it picked.
std::string configuration(const std::filesystem::path& readyFile,
                          const std::vector<std::string>& lines)
{
    // XWayland starts when its first client connects.
    std::string text = "xwayland enable\n"
                       "output HEADLESS-1 resolution 1280x800\n";
    for (const auto& line : lines)
        text += line + "\n";
    const std::string ready = readyFile.string();
    text += "exec printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" \"$DISPLAY\" > " +
            ready + ".part && mv " + ready + ".part " + ready + "\n";
    return text;
}

// The focused node below (and including) the node, depth first.
std::optional<QJsonObject> focusedNode(const QJsonObject& node)
{
    if (node.value("focused").toBool())
        return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (auto found = focusedNode(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

SwaySession::SwaySession(const std::vector<std::string>& configLines)
{
    if (::geteuid() == 0)
        throw std::runtime_error("sway refuses to run as root: run this test program through "
                                 "ctest, whose wrapper runs it as an unprivileged user");
    // mkdtemp made the folder 0700, as Wayland wants XDG_RUNTIME_DIR.
    const auto runtime = m_runtimeFolder.path();
    const auto ready = runtime / "ready";
    const auto config = m_runtimeFolder.write("config", configuration(ready, configLines));
    // Set before sway starts, so that the programs it runs (exec lines,
    // bindings) are native Wayland clients too; sway adds the rest.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"XDG_RUNTIME_DIR", runtime.string()},
             {"XDG_SESSION_TYPE", "wayland"},
             {"QT_QPA_PLATFORM", "wayland"},
             {"GDK_BACKEND", "wayland"},
             {"DISPLAY", std::nullopt},
             {"WAYLAND_SOCKET", std::nullopt}})
        m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value));
    // Sway ends with this process even when it is killed outright (a test
    // timeout); its clients end with it.
    m_sway = std::make_unique<ChildProcess>(std::vector<std::string>{
        "setpriv", "--pdeathsig", "TERM", "--", "sh", "-c",
        "WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "
        "WLR_HEADLESS_OUTPUTS=1 exec sway -c \"$1\" >\"$2\" 2>&1",
        "sh", config.string(), (runtime / "sway.log").string()});
    if (!waitUntil([&] { return !readFile(ready).empty() || !m_sway->isRunning(); },
                   std::chrono::seconds(20)) ||
        readFile(ready).empty())
        throw std::runtime_error("sway did not start:\n" + log());
    std::istringstream lines(readFile(ready));
    std::getline(lines, m_waylandDisplay);
    std::getline(lines, m_ipcSocket);
    std::getline(lines, m_xDisplay);

    // A full path: a test may point XDG_RUNTIME_DIR elsewhere (a program's
    // private socket folder) and still reach this sway.
    if (!m_waylandDisplay.starts_with('/'))
        m_waylandDisplay = (runtime / m_waylandDisplay).string();
    m_environment.push_back(
        std::make_unique<ScopedEnvironment>("WAYLAND_DISPLAY", m_waylandDisplay));
    m_environment.push_back(std::make_unique<ScopedEnvironment>("SWAYSOCK", m_ipcSocket));
}

SwaySession::~SwaySession()
{
    m_sway.reset();
    while (!m_environment.empty())
        m_environment.pop_back();
}

std::string SwaySession::log() const
{
    return readFile(m_runtimeFolder.path() / "sway.log");
}

bool SwaySession::runCommand(const std::string& command)
{
    return wordlark::test::runCommand({"swaymsg", "-q", "-s", m_ipcSocket, "--", command})
               .exitCode == 0;
}

std::string SwaySession::query(const std::string& type)
{
    return wordlark::test::runCommand({"swaymsg", "-r", "-s", m_ipcSocket, "-t", type}).output;
}

std::string SwaySession::focusedAppId()
{
    const QByteArray tree = QByteArray::fromStdString(query("get_tree"));
    const auto focused = focusedNode(QJsonDocument::fromJson(tree).object());
    if (!focused)
        return {};
    // An X11 window has no app_id; sway names it to other programs by its class.
    const QJsonValue appId = focused->value("app_id");
    return (appId.isString() ? appId
                             : focused->value("window_properties").toObject().value("class"))
        .toString()
        .toStdString();
}

bool SwaySession::waitForFocus(const std::string& appId, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return focusedAppId() == appId; }, timeout);
}

std::optional<std::uint32_t> SwaySession::activeLayout()
{
    const QByteArray inputs = QByteArray::fromStdString(query("get_inputs"));
    std::optional<std::uint32_t> active;
    qsizetype most = 1;
    for (const QJsonValue& value : QJsonDocument::fromJson(inputs).array()) {
        const QJsonObject input = value.toObject();
        const qsizetype layouts = input.value("xkb_layout_names").toArray().size();
        if (input.value("type").toString() == "keyboard" && layouts > most) {
            most = layouts;
            active = static_cast<std::uint32_t>(input.value("xkb_active_layout_index").toInt());
        }
    }
    return active;
}

} // namespace wordlark::test
