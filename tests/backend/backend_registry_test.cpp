// The registry of the real back-ends, judged on the globals each desktop's
// compositor announces: which back-end serves, which ways of typing and of
// knowing windows it gets, and the start-up log's line that says so.

#include "backend_registry.h"
#include "desktop_backends.h"
#include "desktop_probe.h"
#include "port_provider.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark {
namespace {

// What each desktop's compositor announces, as far as the back-ends look.
const WaylandGlobals sway{{"wl_seat", 7},
                          {"zwlr_foreign_toplevel_manager_v1", 3},
                          {"zwp_virtual_keyboard_manager_v1", 1},
                          {"zxdg_decoration_manager_v1", 1}};
// Fake input stands at version 4 because the first test's table contrasts it with version 3, which
// on its own is not taken for KWin. The decoration manager is announced by sway as well, so it
// tells the two apart in no test and is missing from the expected start lines.
const WaylandGlobals kwin{{"wl_seat", 8},
                          {"org_kde_kwin_fake_input", 4},
                          {"org_kde_kwin_appmenu_manager", 1},
                          {"kde_output_device_v2", 2},
                          {"zxdg_decoration_manager_v1", 1}};
// KWin hides fake input from a program no launcher entry grants it.
const WaylandGlobals kwinWithoutGrant{{"wl_seat", 8}, {"kde_output_device_v2", 2}};
// Of these two only gtk_shell1 sets mutter apart; wl_seat is in all five sets and so decides
// nothing.
const WaylandGlobals mutter{{"wl_seat", 8}, {"gtk_shell1", 5}};
// Weston, Mir...: nothing a back-end knows.
const WaylandGlobals other{{"wl_seat", 7}, {"xdg_wm_base", 5}};

// The rows pin an order of precedence: a requested name the registry knows, then Qt's platform,
// then the session and its globals. With kwin's globals and "xcb", an empty request gives x11,
// while the request "wayland" gives kwin, so the request is weighed first.
TEST(BackendRegistryTest, TheUsersChoiceThenTheSessionThenWhatTheCompositorOffers)
{
    struct Case {
        DisplayServer session;
        // What WORDLARK_PLATFORM would hold; empty means no choice was made. "wayland" names no
        // single back-end: the globals still pick among the Wayland ones, and wlroots serves when
        // they match none.
        const char* requested;
        // None means that no compositor answered, which is not the same as an answer with nothing
        // known in it. Both lead to x11 without a request, but the start line gives a different
        // reason for each.
        std::optional<WaylandGlobals> globals;
        // What QT_QPA_PLATFORM would hold. It may be a list: "wayland;xcb" leaves gnome in place,
        // where "xcb" alone turns the choice to x11.
        const char* qtPlatform;
        const char* backend;
    };
    const auto wayland = DisplayServer::wayland;
    const auto x11 = DisplayServer::x11;
    // Each element spells out Case so that the braces form one list type; the array behind it
    // lives until the loop ends, so the reference stays valid.
    for (const Case& row : {
             Case{x11, "", std::nullopt, "", "x11"},
             Case{wayland, "", sway, "", "wlroots"},
             Case{wayland, "", sway, "wayland-egl", "wlroots"},
             Case{wayland, "", kwin, "", "kwin"},
             Case{wayland, "", kwinWithoutGrant, "", "kwin"},
             Case{wayland, "", mutter, "", "gnome"},
             Case{wayland, "", mutter, "wayland;xcb", "gnome"},
             // Other compositors through XWayland, as where none answered.
             Case{wayland, "", other, "", "x11"},
             Case{wayland, "", std::nullopt, "", "x11"},
             // Foreign-toplevel alone is not a wlroots compositor, nor fake
             // input older than its keyboard keys KWin.
             Case{wayland, "", WaylandGlobals{{"zwlr_foreign_toplevel_manager_v1", 3}}, "", "x11"},
             Case{wayland, "", WaylandGlobals{{"org_kde_kwin_fake_input", 3}}, "", "x11"},
             // The user's choices win.
             Case{wayland, "x11", sway, "", "x11"},
             Case{wayland, "x11", kwin, "", "x11"},
             Case{wayland, "x11", mutter, "", "x11"},
             Case{wayland, "", sway, "xcb", "x11"},
             Case{wayland, "", kwin, "xcb", "x11"},
             Case{wayland, "", mutter, "xcb", "x11"},
             Case{wayland, "wayland", other, "", "wlroots"},
             Case{wayland, "wayland", std::nullopt, "", "wlroots"},
             Case{wayland, "wayland", kwin, "xcb", "kwin"},
             Case{wayland, "wayland", mutter, "", "gnome"},
             Case{wayland, "gnome", sway, "", "gnome"},
             Case{wayland, "kwin", other, "", "kwin"},
             Case{x11, "wlroots", std::nullopt, "", "wlroots"},
             // An X11 session's display server is asked nothing of.
             Case{x11, "", mutter, "", "x11"},
             // A name no back-end has chooses by the session.
             Case{wayland, "mir", sway, "", "wlroots"},
             Case{wayland, "KWin", kwin, "", "kwin"},
             Case{x11, "sway", std::nullopt, "", "x11"},
         }) {
        // Added to the message of a failure in this round only, as it ends with the loop body. The
        // quotes keep an empty request or platform visible.
        SCOPED_TRACE(std::string(row.session == wayland ? "wayland" : "x11") + " session, \"" +
                     row.requested + "\", QT_QPA_PLATFORM \"" + row.qtPlatform + "\"");
        const DesktopProbe probe{.wayland = row.globals};
        const auto choice = desktopBackends().choose({.displayServer = row.session,
                                                      .requested = row.requested,
                                                      .qtPlatform = row.qtPlatform},
                                                     probe);
        // Ends the whole test on null, not just this row, because the next line dereferences the
        // pointer.
        ASSERT_NE(choice.backend, nullptr);
        EXPECT_EQ(choice.backend->name(), row.backend);
    }
}

// The back-end is looked up by name instead of chosen, so a row may pair it with globals that
// would never select it. Keys and windows are settled apart: gnome with a foreign-toplevel manager
// takes that for windows and keeps mutter remote desktop for keys.
TEST(BackendRegistryTest, EachCapabilityGoesToTheFirstWayTheCompositorOffers)
{
    struct Case {
        const char* backend;
        WaylandGlobals globals;
        const char* keys;
        const char* windows;
    };
    // An offered way wins, and the back-end's own is the fallback. kwinWithoutGrant offers neither
    // a virtual keyboard nor fake input, yet the keys still go to kwin fake input.
    for (const Case& row : {
             Case{"wlroots", sway, "virtual keyboard", "foreign-toplevel"},
             Case{"kwin", kwin, "kwin fake input", "kwin script"},
             // Fake input still, whose accessibility check writes the grant.
             Case{"kwin", kwinWithoutGrant, "kwin fake input", "kwin script"},
             Case{"gnome", mutter, "mutter remote desktop", "mutter previous window"},
             // A way offered by a compositor of another desktop is taken.
             Case{"kwin",
                  WaylandGlobals{{"kde_output_device_v2", 2},
                                 {"zwp_virtual_keyboard_manager_v1", 1}},
                  "virtual keyboard", "kwin script"},
             Case{"gnome",
                  WaylandGlobals{{"gtk_shell1", 5}, {"zwlr_foreign_toplevel_manager_v1", 3}},
                  "mutter remote desktop", "foreign-toplevel"},
             // Nothing offered: the back-end the user named keeps its own.
             Case{"kwin", other, "kwin fake input", "kwin script"},
             Case{"gnome", other, "mutter remote desktop", "mutter previous window"},
             Case{"wlroots", other, "virtual keyboard", "foreign-toplevel"},
         }) {
        SCOPED_TRACE(std::string(row.backend) + " expecting " + row.keys + ", " + row.windows);
        const BackendRegistry& backends = desktopBackends();
        const DesktopBackend* backend = backends.find(row.backend);
        ASSERT_NE(backend, nullptr);
        const DesktopProbe probe{.wayland = row.globals};
        const PortProvider* keys = backends.keysFor(*backend, probe);
        const PortProvider* windows = backends.windowsFor(*backend, probe);
        // Both are checked before either name is read, since a null provider would crash the
        // comparison.
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(windows, nullptr);
        EXPECT_EQ(keys->name, row.keys);
        EXPECT_EQ(windows->name, row.windows);
    }
}

// A line gives the back-end, then what the user set if that decided it, then the globals, then
// keys and windows; the x11 rows have no such last part. Globals appear without versions.
TEST(BackendRegistryTest, TheStartLineNamesTheBackEndAndWhatTheProbeFound)
{
    struct Case {
        DisplayServer session;
        const char* requested;
        std::optional<WaylandGlobals> globals;
        const char* qtPlatform;
        std::string line;
    };
    const auto wayland = DisplayServer::wayland;
    const auto x11 = DisplayServer::x11;
    // A global is called absent only where its absence mattered. On mutter the search for keys
    // passes the virtual keyboard and fake input, so both are listed as absent; gnome on sway
    // finds the virtual keyboard first and never mentions fake input.
    for (const Case& row : {
             Case{wayland, "", sway, "",
                  "platform: wlroots (wayland: zwlr_foreign_toplevel_manager_v1, "
                  "zwp_virtual_keyboard_manager_v1; keys: virtual keyboard, windows: "
                  "foreign-toplevel)"},
             Case{wayland, "", kwin, "",
                  "platform: kwin (wayland: org_kde_kwin_fake_input, "
                  "org_kde_kwin_appmenu_manager, kde_output_device_v2, "
                  "zwp_virtual_keyboard_manager_v1 absent, zwlr_foreign_toplevel_manager_v1 "
                  "absent; keys: kwin fake input, windows: kwin script)"},
             Case{wayland, "", kwinWithoutGrant, "",
                  "platform: kwin (wayland: kde_output_device_v2, zwp_virtual_keyboard_manager_v1 "
                  "absent, org_kde_kwin_fake_input absent, zwlr_foreign_toplevel_manager_v1 "
                  "absent; keys: kwin fake input, windows: kwin script)"},
             Case{wayland, "", mutter, "",
                  "platform: gnome (wayland: gtk_shell1, zwp_virtual_keyboard_manager_v1 absent, "
                  "org_kde_kwin_fake_input absent, zwlr_foreign_toplevel_manager_v1 absent; "
                  "keys: mutter remote desktop, windows: mutter previous window)"},
             Case{x11, "", std::nullopt, "", "platform: x11 (x11 session)"},
             Case{wayland, "x11", sway, "",
                  "platform: x11 (WORDLARK_PLATFORM=x11; wayland: "
                  "zwlr_foreign_toplevel_manager_v1, zwp_virtual_keyboard_manager_v1)"},
             Case{wayland, "", kwin, "xcb",
                  "platform: x11 (QT_QPA_PLATFORM=xcb; wayland: org_kde_kwin_fake_input, "
                  "org_kde_kwin_appmenu_manager, kde_output_device_v2)"},
             Case{wayland, "", other, "",
                  "platform: x11 (no back-end for this compositor; wayland: "
                  "zwlr_foreign_toplevel_manager_v1 absent, zwp_virtual_keyboard_manager_v1 "
                  "absent, org_kde_kwin_fake_input absent, org_kde_kwin_appmenu_manager absent, "
                  "kde_output_device_v2 absent, gtk_shell1 absent)"},
             Case{wayland, "", std::nullopt, "", "platform: x11 (no wayland compositor answered)"},
             Case{wayland, "gnome", sway, "",
                  "platform: gnome (WORDLARK_PLATFORM=gnome; wayland: gtk_shell1 absent, "
                  "zwp_virtual_keyboard_manager_v1, zwlr_foreign_toplevel_manager_v1; keys: "
                  "virtual keyboard, windows: foreign-toplevel)"},
         }) {
        const DesktopProbe probe{.wayland = row.globals};
        const BackendRegistry& backends = desktopBackends();
        const auto choice = backends.choose({.displayServer = row.session,
                                             .requested = row.requested,
                                             .qtPlatform = row.qtPlatform},
                                            probe);
        // The probe must be the one given to choose(), or the line would report globals the choice
        // was not based on.
        EXPECT_EQ(backends.describe(choice, probe), row.line);
    }
}

TEST(BackendRegistryTest, WordlarkPlatformTakesWaylandAndEveryBackEndsName)
{
    const BackendRegistry& backends = desktopBackends();
    // The order is part of the expectation, with "wayland" ahead of the back-ends' own names.
    EXPECT_EQ(backends.acceptedNames(), "wayland, wlroots, kwin, gnome or x11");
    for (const char* name : {"wayland", "wlroots", "kwin", "gnome", "x11"})
        EXPECT_TRUE(backends.accepts(name)) << name;
    // Names match exactly: a capital or a trailing space is refused, and so are the compositors'
    // names "sway" and "mutter". Empty is no name either.
    for (const char* name : {"", "sway", "Wayland", "x11 ", "mutter"})
        EXPECT_FALSE(backends.accepts(name)) << name;
}

TEST(WaylandGlobalsTest, AnInterfaceAnnouncedMoreThanOnceCountsWithItsHighestVersion)
{
    WaylandGlobals globals;
    globals.add("wl_output", 4);
    // The lower version comes second on purpose: keeping the latest would give 2, keeping the
    // highest gives 4.
    globals.add("wl_output", 2);
    globals.add("org_kde_kwin_fake_input", 3);
    EXPECT_EQ(globals.version("wl_output"), 4u);
    // The version asked for is an inclusive minimum, so 4 satisfies 4 while 3 does not.
    EXPECT_TRUE(globals.offers("wl_output", 4));
    EXPECT_FALSE(globals.offers("org_kde_kwin_fake_input", 4));
    // Without a version, being announced at all is enough.
    EXPECT_TRUE(globals.offers("org_kde_kwin_fake_input"));
    EXPECT_EQ(globals.version("wl_seat"), std::nullopt);
    EXPECT_FALSE(globals.offers("wl_seat"));
}

} // namespace
} // namespace wordlark
