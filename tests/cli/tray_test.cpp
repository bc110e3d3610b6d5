/*
 * Tests the tray icon and its menu with a real tray host on the X display. The fixture starts
 * trayer and waits until it owns the tray selection, so an icon has somewhere to be embedded
 * before a test goes on. One test triggers the menu's actions inside the test process; the other
 * starts the program and works its menu with xdotool, then reads its log. XProbe asks the X server
 * directly whether the tray is up and an icon is embedded.
 */
#include "desktop_tools.h"
#include "event_loop.h"
#include "tray_menu.h"
#include "wordlark_program.h"

#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <xcb/xcb.h>

namespace wordlark::test {
namespace {

// Its own connection to the test's X server, for what xdotool cannot tell.
class XProbe {
public:
    // With a null name xcb takes the display from DISPLAY, the same one that xdotool and trayer
    // use.
    XProbe() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XProbe() { xcb_disconnect(m_connection); }
    // The destructor closes the connection, so a copy would close it a second time.
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    // The 0 lets the server create the atom if no one has used the name yet. Replies from xcb are
    // allocated with malloc, so each one is released with free. A failed request gives
    // XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Whether a tray host owns the tray selection of the first screen.
    bool trayRunning()
    {
        // A tray host announces itself by owning a selection named after its screen, here screen
        // 0. A selection without an owner means no tray yet.
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
            xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, atom("_NET_SYSTEM_TRAY_S0")),
                nullptr),
            &std::free);
        return reply && reply->owner != XCB_WINDOW_NONE;
    }

    // Whether the window carries XEmbed information and is viewable, that
    // is embedded in a tray that is on screen.
    bool isEmbeddedAndViewable(xcb_window_t window)
    {
        // The property is read without deleting it. If the window has gone since it was listed,
        // the replies are null and the answer is simply false.
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> info(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom("_XEMBED_INFO"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
                                   nullptr),
            &std::free);
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        // Viewable is stricter than mapped: every ancestor must be mapped too, so an icon inside a
        // hidden tray does not pass.
        return info && xcb_get_property_value_length(info.get()) > 0 && attributes &&
               attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// xdotool prints one decimal window id per line. As a set, two snapshots can be compared to find a
// window that has newly appeared.
std::set<std::string> visibleWordlarkWindows()
{
    std::istringstream lines(
        runCommand({"xdotool", "search", "--onlyvisible", "--class", "^Wordlark$"}).output);
    std::set<std::string> windows;
    for (std::string line; std::getline(lines, line);)
        windows.insert(line);
    return windows;
}

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The --shell form prints lines such as X=1200, which are split at the equals sign into "X" and
// 1200. Other names are ignored, and a value that is not printed stays 0.
Geometry geometryOf(const std::string& window)
{
    std::istringstream lines(
        runCommand({"xdotool", "getwindowgeometry", "--shell", window}).output);
    Geometry geometry;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X")
            geometry.x = value;
        else if (name == "Y")
            geometry.y = value;
        else if (name == "WIDTH")
            geometry.width = value;
        else if (name == "HEIGHT")
            geometry.height = value;
    }
    return geometry;
}

class TrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_tray = std::make_unique<ChildProcess>(std::vector<std::string>{
            "trayer", "--edge", "top", "--align", "right", "--widthtype", "request"});
        // A fatal failure in SetUp keeps the test body from running, so no test waits for an icon
        // without a tray.
        ASSERT_TRUE(spinUntil([this] { return m_probe.trayRunning(); }));
    }

    // The window of Wordlark's icon in the tray, once it is there.
    std::string trayIcon()
    {
        // Stays empty when the wait runs out, so callers have to check for that before using the
        // id.
        std::string icon;
        spinUntil([&] {
            for (const std::string& window : visibleWordlarkWindows()) {
                // The class alone would also match the panel and the settings window; being
                // embedded is what marks the icon.
                if (m_probe.isEmbeddedAndViewable(std::stoul(window))) {
                    icon = window;
                    return true;
                }
            }
            return false;
        });
        return icon;
    }

    enum class Entry { open, settings, quit };

    // Opens the icon's menu with a right click and clicks an entry, as a
    // user does.
    void chooseFromMenu(const std::string& icon, Entry entry)
    {
        // The snapshot must be taken before the click, because the menu is recognised as the
        // window that was not there before. A failed assertion in this method leaves only the
        // method, and the test carries on.
        const std::set<std::string> before = visibleWordlarkWindows();
        runTool({"xdotool", "mousemove", "--window", icon, "4", "4", "click", "3"});
        std::string menu;
        ASSERT_TRUE(spinUntil([&] {
            for (const std::string& window : visibleWordlarkWindows()) {
                if (before.count(window) == 0)
                    menu = window;
            }
            return !menu.empty();
        })) << "no menu";
        // Three entries of one height and a separator between the last two:
        // whatever the separator's height, these heights (in per cent) fall
        // on the entries.
        const int percent = entry == Entry::open ? 15 : entry == Entry::settings ? 44 : 88;
        // An example for the percentages: entries 20 high and a separator of 10 make 70. The
        // clicks then land at 10, 30 and 61, inside the entries that span 0 to 20, 20 to 40 and 50
        // to 70.
        const Geometry geometry = geometryOf(menu);
        // These are screen coordinates, so the menu's own position is added. Multiplying before
        // dividing matters, as percent / 100 in whole numbers would be 0.
        runTool({"xdotool", "mousemove", std::to_string(geometry.x + geometry.width / 2),
                 std::to_string(geometry.y + geometry.height * percent / 100), "click", "1"});
        // Waiting for the menu to close keeps it out of the next call's snapshot.
        ASSERT_TRUE(spinUntil([&] { return visibleWordlarkWindows().count(menu) == 0; }));
    }

    XProbe m_probe;
    std::unique_ptr<ChildProcess> m_tray;
    WordlarkProgram m_session;
};

TEST_F(TrayTest, MenuOffersTheThreeCommandsInOrder)
{
    int opened = 0;
    int settings = 0;
    int quit = 0;
    TrayMenu tray({
        .openPanel = [&] { ++opened; },
        .showSettings = [&] { ++settings; },
        .quit = [&] { ++quit; },
    });
    const QList<QAction*> actions = tray.menu().actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Open Wordlark");
    EXPECT_EQ(actions[1]->text(), "Settings");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "Quit");
    EXPECT_EQ(tray.icon().toolTip(), "Wordlark");
    EXPECT_EQ(tray.icon().contextMenu(), &tray.menu());
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    // Triggering runs the callbacks without showing the menu. Counting each one separately would
    // reveal two entries wired to the same callback.
    actions[0]->trigger();
    actions[1]->trigger();
    actions[3]->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quit, 1);
}

TEST_F(TrayTest, EachMenuEntryWorksWhenChosen)
{
    // Read before the program starts and compared after it quits: using the menu must leave the
    // settings file as it was.
    const std::string preferences = readFile(m_session.settingsFile());
    ASSERT_TRUE(m_session.start());
    const std::string icon = trayIcon();
    ASSERT_FALSE(icon.empty()) << "no icon embedded in the tray";

    chooseFromMenu(icon, Entry::open);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark"); }));

    chooseFromMenu(icon, Entry::settings);
    EXPECT_TRUE(m_session.waitForLogLine("show settings", 1));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark Settings"); }));

    chooseFromMenu(icon, Entry::quit);
    // Quit is chosen last since it ends the process. The status must show a normal exit with code
    // 0, not an end by signal.
    const auto status = m_session.process().waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(readFile(m_session.settingsFile()), preferences);
    EXPECT_EQ(m_session.logCount("tray unavailable"), 0);
    // One each after the whole run shows that no entry set off another one's command as well.
    EXPECT_EQ(m_session.logCount("show command panel"), 1);
    EXPECT_EQ(m_session.logCount("show settings"), 1);
}

} // namespace
} // namespace wordlark::test
