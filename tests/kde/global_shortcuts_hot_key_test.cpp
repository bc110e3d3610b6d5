// The hot key through the desktop portal's GlobalShortcuts interface, against
// a real headless KWin with KDE's portal started by the session bus; the
// shortcut is pressed through KWin's fake input. GNOME's hot key takes the
// same portal where one offers global shortcuts, and its own custom shortcut
// where the portal has none (as in GNOME 43).

#include "desktop_stand_ins.h"
#include "fake_input_test_keyboard.h"
#include "fallback_hot_key.h"
#include "global_shortcuts_hot_key.h"
#include "gnome_hot_key.h"
#include "hot_key_registration.h"
#include "kde_test_main.h"
#include "portal_trigger.h"
#include "scoped_environment.h"
#include "shortcut_option.h"
#include "sway_session.h"
#include "temporary_folder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace wordlark::test {
namespace {

using wayland::GlobalShortcutsHotKey;

// ANSI virtual key codes of the stored shortcut.
constexpr std::uint32_t keyW = 0x0D;
constexpr std::uint32_t keyP = 0x23;
constexpr std::uint32_t ctrlAlt = CarbonModifier::control | CarbonModifier::option;

// D-Bus signals arrive in Qt's event loop.
bool pumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

TEST(PortalTriggerTest, StoredShortcutsReadAsXkbNames)
{
    const struct {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<std::string> trigger;
    } cases[] = {
        {keyW, ctrlAlt, "CTRL+ALT+w"},
        {0x7A, CarbonModifier::command | CarbonModifier::shift, "SHIFT+LOGO+F1"},
        {0x31, CarbonModifier::control, "CTRL+space"},
        {0x2B, CarbonModifier::option, "ALT+comma"},
        {0x12, CarbonModifier::command, "LOGO+1"},
        {0xFFFF, CarbonModifier::command, std::nullopt},
    };
    for (const auto& [keyCode, modifiers, trigger] : cases)
        EXPECT_EQ(wayland::portalTrigger(keyCode, modifiers), trigger) << keyCode;
}

class GlobalShortcutsHotKeyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testKwin().setLayout(0)); }

    // Registers and waits for KWin's portal to answer.
    HotKeyRegistration registerKey(std::uint32_t keyCode, int& presses)
    {
        auto registration = registerHotKey(hotKey, keyCode, ctrlAlt, [&presses] { ++presses; });
        EXPECT_TRUE(pumpUntil([&] { return registration.answered(); }, std::chrono::seconds(15)));
        return registration;
    }

    // Whether the combination reaches no registration within a while.
    bool staysSilent(const char* combination, const int& presses)
    {
        const int before = presses;
        keyboard.press(combination);
        return !pumpUntil([&] { return presses != before; }, std::chrono::milliseconds(300));
    }

    GlobalShortcutsHotKey hotKey{QDBusConnection::sessionBus()};
    FakeInputTestKeyboard keyboard;
};

TEST_F(GlobalShortcutsHotKeyTest, TheRegisteredCombinationCallsBack)
{
    int presses = 0;
    auto result = registerKey(keyW, presses);
    ASSERT_TRUE(result.granted()) << describe(result.refusal().value_or(HotKeyRefusal{}));
    keyboard.press("Ctrl+Alt+w");
    EXPECT_TRUE(pumpUntil([&] { return presses == 1; })) << presses;
    // Every modifier counts.
    for (const char* other : {"w", "Ctrl+w", "Alt+w", "Ctrl+Alt+Shift+w"})
        EXPECT_TRUE(staysSilent(other, presses)) << other;
}

TEST_F(GlobalShortcutsHotKeyTest, AChangedShortcutReplacesTheOldOne)
{
    int presses = 0;
    {
        auto first = registerKey(keyW, presses);
        ASSERT_TRUE(first.granted());
    }
    auto second = registerKey(keyP, presses);
    ASSERT_TRUE(second.granted());
    EXPECT_TRUE(staysSilent("Ctrl+Alt+w", presses));
    keyboard.press("Ctrl+Alt+p");
    EXPECT_TRUE(pumpUntil([&] { return presses == 1; })) << presses;
}

TEST_F(GlobalShortcutsHotKeyTest, GnomesHotKeyTakesThePortalWhereOneOffersGlobalShortcuts)
{
    // Should the portal fail, GNOME's settings of the test's own.
    const ScopedEnvironment settings("GSETTINGS_BACKEND", "memory");
    gnome::GnomeHotKey customShortcut;
    wayland::FallbackHotKey gnomeHotKey(hotKey, customShortcut);
    int presses = 0;
    auto result = registerHotKey(gnomeHotKey, keyW, ctrlAlt, [&presses] { ++presses; });
    ASSERT_TRUE(pumpUntil([&] { return result.answered(); }, std::chrono::seconds(15)));
    ASSERT_TRUE(result.granted()) << describe(result.refusal().value_or(HotKeyRefusal{}));
    EXPECT_EQ(gnomeHotKey.desktopShortcut(), nullptr);
    keyboard.press("Ctrl+Alt+w");
    EXPECT_TRUE(pumpUntil([&] { return presses == 1; })) << presses;
}

TEST_F(GlobalShortcutsHotKeyTest, AnEndedRegistrationIsSilent)
{
    int presses = 0;
    {
        auto result = registerKey(keyW, presses);
        ASSERT_TRUE(result.granted());
    }
    EXPECT_TRUE(staysSilent("Ctrl+Alt+w", presses));
}

// A session bus that starts nothing: no portal to ask.
class BusWithoutServices {
public:
    BusWithoutServices()
    {
        const auto config = m_folder.write(
            "bus.conf", "<busconfig><type>session</type><listen>unix:path=" +
                            (m_folder.path() / "bus").string() +
                            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                            "<allow user=\"*\"/><allow send_destination=\"*\"/>"
                            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                            "</busconfig>");
        m_bus = std::make_unique<ChildProcess>(std::vector<std::string>{
            "dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + config.string()});
        if (!waitUntil([&] { return std::filesystem::exists(m_folder.path() / "bus"); }))
            throw std::runtime_error("the bus without services did not start");
    }
    std::string address() const { return "unix:path=" + (m_folder.path() / "bus").string(); }

    // The desktop portal itself, without any desktop's backend: it serves
    // no global shortcuts, as GNOME 43's portal does not.
    void startPortalWithoutBackends()
    {
        const auto portals = m_folder.path() / "portals";
        std::filesystem::create_directory(portals);
        startPortal({"env", "XDG_DESKTOP_PORTAL_DIR=" + portals.string(),
                     "/usr/libexec/xdg-desktop-portal", "--replace"});
    }

private:
    void startPortal(std::vector<std::string> command)
    {
        command.insert(command.begin(), {"env", "DBUS_SESSION_BUS_ADDRESS=" + address()});
        m_portal = std::make_unique<ChildProcess>(command);
        const auto owned =
            runCommand({"env", "DBUS_SESSION_BUS_ADDRESS=" + address(), "gdbus", "wait",
                        "--session", "--timeout", "10", "org.freedesktop.portal.Desktop"});
        if (owned.exitCode != 0)
            throw std::runtime_error("the desktop portal did not start");
    }

    TemporaryFolder m_folder;
    std::unique_ptr<ChildProcess> m_bus;
    std::unique_ptr<ChildProcess> m_portal;
};

TEST(GlobalShortcutsRefusalTest, WithoutAPortalTheKeyIsRefusedAtOnce)
{
    BusWithoutServices empty;
    BusWithoutServices withPortal;
    withPortal.startPortalWithoutBackends();
    // GNOME's own shortcut, read from settings of the test's own.
    const ScopedEnvironment settings("GSETTINGS_BACKEND", "memory");
    // The refusal names what the bus said, so that a log tells the cases apart.
    const struct {
        const char* name;
        QDBusConnection bus;
        const char* detail;
    } cases[] = {
        {"no session bus", QDBusConnection("wordlark-no-bus"), "no session bus"},
        {"no portal on the bus",
         QDBusConnection::connectToBus(QString::fromStdString(empty.address()), "wordlark-empty"),
         "org.freedesktop.DBus.Error.ServiceUnknown: "},
        {"a portal without global shortcuts",
         QDBusConnection::connectToBus(QString::fromStdString(withPortal.address()),
                                       "wordlark-portal"),
         "org.freedesktop.DBus.Error.UnknownMethod: "},
    };
    for (const auto& [name, bus, detail] : cases) {
        SCOPED_TRACE(name);
        GlobalShortcutsHotKey hotKey(bus);
        // Refused at once, long before a silent portal's bound.
        const auto result = registerHotKey(hotKey, keyW, ctrlAlt);
        ASSERT_TRUE(pumpUntil([&] { return result.answered(); }, std::chrono::seconds(2)));
        EXPECT_EQ(result.refusal(), HotKeyRefusal::noShortcutService);
        EXPECT_TRUE((*result.outcome)->detail.starts_with(detail)) << (*result.outcome)->detail;

        // Under GNOME the custom shortcut answers instead.
        gnome::GnomeHotKey customShortcut;
        wayland::FallbackHotKey gnomeHotKey(hotKey, customShortcut);
        const auto fallen = registerHotKey(gnomeHotKey, keyW, ctrlAlt);
        ASSERT_TRUE(pumpUntil([&] { return fallen.answered(); }, std::chrono::seconds(5)));
        EXPECT_EQ(fallen.refusal(), HotKeyRefusal::setInCompositor);
        ASSERT_NE(gnomeHotKey.desktopShortcut(), nullptr);
        EXPECT_EQ(gnomeHotKey.desktopShortcut()->desktopName(), "GNOME");
    }
    QDBusConnection::disconnectFromBus("wordlark-empty");
    QDBusConnection::disconnectFromBus("wordlark-portal");
}

// A portal that asks the user is waited for; one that takes the request
// and stays silent has spoken for the desktop: a refusal, and GNOME does not
// turn to its custom shortcut.
TEST(GlobalShortcutsRefusalTest, APortalThatAsksIsWaitedForAndOneThatNeverAnswersRefuses)
{
    const ScopedEnvironment settings("GSETTINGS_BACKEND", "memory");
    for (const auto manner : {PortalStandIn::Manner::asksUser, PortalStandIn::Manner::silent}) {
        SCOPED_TRACE(manner == PortalStandIn::Manner::silent ? "silent" : "asks");
        BusWithoutServices bus;
        std::optional<PortalStandIn> portalStandIn;
        {
            const ScopedEnvironment onThatBus("DBUS_SESSION_BUS_ADDRESS", bus.address());
            portalStandIn.emplace(manner);
        }
        {
            const QDBusConnection connection = QDBusConnection::connectToBus(
                QString::fromStdString(bus.address()), "wordlark-stand-in");
            GlobalShortcutsHotKey portal(connection);
            gnome::GnomeHotKey customShortcut;
            wayland::FallbackHotKey gnomeHotKey(portal, customShortcut);
            const auto result = registerHotKey(gnomeHotKey, keyW, ctrlAlt);
            // Nothing waits meanwhile: the answer comes into the event loop.
            EXPECT_FALSE(result.answered());
            ASSERT_TRUE(pumpUntil([&] { return result.answered(); }, std::chrono::seconds(20)));
            if (manner == PortalStandIn::Manner::asksUser)
                EXPECT_TRUE(result.granted())
                    << describe(result.refusal().value_or(HotKeyRefusal{}));
            else {
                EXPECT_EQ(result.refusal(), HotKeyRefusal::refusedByDesktop);
                EXPECT_EQ((*result.outcome)->detail, "CreateSession got no answer in time");
            }
            EXPECT_EQ(gnomeHotKey.desktopShortcut(), nullptr);
        }
        QDBusConnection::disconnectFromBus("wordlark-stand-in");
    }
}

} // namespace
} // namespace wordlark::test
