// The input source while Fcitx 5 runs, against a real Fcitx 5 whose group
// holds the keyboard layouts "us" and "ru", on a session bus of the
// program's own, with a window of its own that uses Fcitx through Qt's
// module (Fcitx switches the method of the window it last saw focused).

#include "child_process.h"
#include "event_loop.h"
#include "input_method_input_source.h"
#include "input_source_contract.h"
#include "private_session_bus.h"
#include "qt_display.h"
#include "scoped_environment.h"
#include "target_window_process.h"
#include "temporary_folder.h"
#include "x11_input_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace wordlark::test {
namespace {

// One Fcitx for the program: Qt keeps its first session bus connection, so
// the bus, and the Fcitx on it, outlive the cases.
class FcitxSession {
public:
    FcitxSession()
    {
        m_home.write(".config/fcitx5/profile", "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                               "DefaultIM=keyboard-us\n\n"
                                               "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                               "[Groups/0/Items/1]\nName=keyboard-ru\nLayout=\n\n"
                                               "[GroupOrder]\n0=Default\n");
        m_home.write(".config/fcitx5/config", "[Behavior]\nShareInputState=All\n");
        const std::string log = (m_home.path() / "fcitx5.log").string();
        m_fcitx = std::make_unique<ChildProcess>(std::vector<std::string>{
            "sh", "-c", "exec env HOME=\"$1\" XDG_CONFIG_HOME=\"$1/.config\" fcitx5 2>\"$0\"", log,
            m_home.path().string()});
        m_target = std::make_unique<TargetWindowProcess>("FcitxTarget");
        // Once Fcitx is up and has seen the window, it takes the order.
        if (!spinUntil(
                [] { return setCurrentMethod("keyboard-us") && currentMethod() == "keyboard-us"; },
                std::chrono::seconds(20)))
            throw std::runtime_error("Fcitx 5 never served the window; see " + log);
    }

    // Fcitx's own answer, asked on this process's connection, so after
    // every switch sent on it.
    static std::optional<std::string> currentMethod()
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.fcitx.Fcitx5", "/controller",
                                           "org.fcitx.Fcitx.Controller1", "CurrentInputMethod"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().first().toString().toStdString();
    }
    static bool setCurrentMethod(const std::string& method)
    {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall("org.fcitx.Fcitx5", "/controller",
                                           "org.fcitx.Fcitx.Controller1", "SetCurrentIM")
            << QString::fromStdString(method));
        return reply.type() == QDBusMessage::ReplyMessage;
    }

private:
    PrivateSessionBus m_bus;
    TemporaryFolder m_home;
    ScopedEnvironment m_qtModule{"QT_IM_MODULE", "fcitx"};
    std::unique_ptr<ChildProcess> m_fcitx;
    std::unique_ptr<TargetWindowProcess> m_target;
};

std::unique_ptr<FcitxSession> theFcitxSession;

FcitxSession& fcitxSession()
{
    if (!theFcitxSession)
        theFcitxSession = std::make_unique<FcitxSession>();
    return *theFcitxSession;
}

// Fcitx and its window end with the tests, while the X server still runs.
class FcitxSessionEnd final : public testing::Environment {
public:
    void TearDown() override { theFcitxSession.reset(); }
};
const testing::Environment* const fcitxSessionEnd =
    testing::AddGlobalTestEnvironment(new FcitxSessionEnd);

// The frameworks' port as an X11 session has it, in front of the keyboard
// groups; the method Fcitx has in front is Fcitx's own answer.
struct FcitxInputSourceTraits {
    static constexpr const char* prefix = "fcitx5/";

    bool switchElsewhere(const InputSourcePort::SourceId& id)
    {
        return FcitxSession::setCurrentMethod(id.substr(std::string_view(prefix).size()));
    }
    InputSourcePort& port() { return front; }
    std::optional<InputSourcePort::SourceId> keyboardSource()
    {
        const auto method = FcitxSession::currentMethod();
        if (!method)
            return std::nullopt;
        return prefix + *method;
    }
    // Another framework's ids, the layouts' ids, a method outside the group.
    static std::vector<InputSourcePort::SourceId> strayIds()
    {
        return {"ibus/xkb:us::eng", "keyboard-us", "fcitx5/", "fcitx5/keyboard-xx"};
    }

    FcitxSession& session = fcitxSession();
    x11::X11InputSource layouts{qtDisplay()};
    input_method::InputMethodInputSource front{layouts};
    const InputSourcePort::SourceId latin = std::string(prefix) + "keyboard-us";
    const InputSourcePort::SourceId other = std::string(prefix) + "keyboard-ru";
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fcitx5, InputSourceContract, FcitxInputSourceTraits);

} // namespace wordlark::test
