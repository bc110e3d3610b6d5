#include "child_process.h"
#include "event_loop.h"
#include "keyboard_layout.h"
#include "keystroke_contract.h"
#include "qt_clipboard.h"
#include "qt_display.h"
#include "target_window_process.h"
#include "x11_input_source.h"
#include "x11_keystroke.h"
#include "xcb_reply.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wordlark::x11 {
namespace {

using test::TargetWindowProcess;

xcb_connection_t* qtConnection()
{
    return test::qtDisplay().connection();
}

// The keycodes that are down on the server now.
std::vector<int> keysDown()
{
    const XcbReply<xcb_query_keymap_reply_t> keys(
        xcb_query_keymap_reply(qtConnection(), xcb_query_keymap(qtConnection()), nullptr));
    std::vector<int> down;
    for (int code = 8; keys && code < 256; ++code) {
        if (keys->keys[code / 8] & (1u << (code % 8)))
            down.push_back(code);
    }
    return down;
}

void activate(const TargetWindowProcess& window)
{
    ASSERT_EQ(
        test::runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window.windowId())})
            .exitCode,
        0);
}

// The targets the X11 suites have.
enum class X11Toolkit { qt };

void PrintTo(X11Toolkit, std::ostream* out)
{
    *out << "qt";
}

// XTEST under openbox on the layout "us"; the test types with xdotool.
struct X11KeystrokeTraits {
    static std::vector<X11Toolkit> toolkits() { return {X11Toolkit::qt}; }
    bool ready() { return true; }
    KeystrokePort& port() { return keystroke; }
    std::unique_ptr<TargetWindowProcess> openTarget(X11Toolkit)
    {
        auto target = std::make_unique<TargetWindowProcess>("KeystrokeTarget");
        activate(*target);
        return target;
    }
    void type(std::string_view text)
    {
        EXPECT_EQ(test::runCommand({"xdotool", "type", std::string(text)}).exitCode, 0);
    }
    // xdotool names the modifiers in lower case; the key keeps its name.
    void press(std::string_view combination)
    {
        std::string keys(combination);
        const std::size_t key = keys.rfind('+') == std::string::npos ? 0 : keys.rfind('+');
        std::transform(keys.begin(), keys.begin() + static_cast<long>(key), keys.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(test::runCommand({"xdotool", "key", keys}).exitCode, 0);
    }

    X11Keystroke keystroke{test::qtDisplay()};
};

} // namespace
} // namespace wordlark::x11

namespace wordlark::test {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, KeystrokeContract, x11::X11KeystrokeTraits);
} // namespace wordlark::test

namespace wordlark::x11 {
namespace {

struct KeystrokeCase {
    const char* name;
    const char* layouts;
    const char* variants;
    int lockedGroup;
    std::vector<std::string> heldKeys; // pressed with xdotool keydown before the paste
    PasteChord typed;                  // what Ctrl+V becomes on this keymap
};

void PrintTo(const KeystrokeCase& row, std::ostream* out)
{
    *out << row.name;
}

class X11KeystrokeTest : public testing::TestWithParam<KeystrokeCase> {
protected:
    // One keystroke object for every case, so that it has to follow each
    // keymap change the cases make.
    static void SetUpTestSuite()
    {
        s_keystroke = std::make_unique<X11Keystroke>(test::qtDisplay());
    }
    static void TearDownTestSuite() { s_keystroke.reset(); }

    static inline std::unique_ptr<X11Keystroke> s_keystroke;
};

TEST_P(X11KeystrokeTest, TheFocusedFieldReceivesExactlyOnePaste)
{
    const KeystrokeCase& row = GetParam();
    test::KeyboardLayout layout(row.layouts, row.variants);
    X11InputSource inputSource(test::qtDisplay());
    const auto sources = inputSource.enabledSources();
    ASSERT_LT(row.lockedGroup, static_cast<int>(sources.size()));
    inputSource.select(sources[row.lockedGroup]);
    ASSERT_EQ(inputSource.currentSource(), sources[row.lockedGroup]);

    TargetWindowProcess target("KeystrokeTarget");
    activate(target);
    QtClipboard clipboard;
    const std::string text = std::string("pasted for ") + row.name + "\nsecond line";
    clipboard.setText(text);
    const auto xdotool = [&](const char* action) {
        std::vector<std::string> command = {"xdotool", action};
        command.insert(command.end(), row.heldKeys.begin(), row.heldKeys.end());
        return test::runCommand(command).exitCode;
    };
    // Whatever happens, no key stays down for the next case.
    struct ReleaseHeldKeys {
        std::function<void()> release;
        ~ReleaseHeldKeys() { release(); }
    } releaseHeldKeys{[&] {
        if (!row.heldKeys.empty())
            xdotool("keyup");
    }};
    if (!row.heldKeys.empty()) {
        ASSERT_EQ(xdotool("keydown"), 0);
    }

    EXPECT_EQ(s_keystroke->typeableChord(PasteChord::controlV), row.typed);
    s_keystroke->sendPaste(PasteChord::controlV);

    // The target asks this process for the clipboard: keep serving it.
    EXPECT_TRUE(test::spinUntil([&] { return target.text() == text; })) << target.text();
    // The chord ends with every key up, the user's modifiers included.
    EXPECT_EQ(keysDown(), std::vector<int>());
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(target.text(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, X11KeystrokeTest,
    testing::Values(
        // Plain "us" is the contract's.
        KeystrokeCase{"us_shift_held", "us", "", 0, {"shift"}, PasteChord::controlV},
        KeystrokeCase{"us_alt_and_ctrl_held", "us", "", 0, {"alt", "ctrl"}, PasteChord::controlV},
        // The key that types v is elsewhere: the V position would be Ctrl+K
        // under Dvorak.
        KeystrokeCase{"dvorak", "us", "dvorak", 0, {}, PasteChord::controlV},
        KeystrokeCase{"colemak", "us", "colemak", 0, {}, PasteChord::controlV},
        KeystrokeCase{"german", "de", "", 0, {}, PasteChord::controlV},
        KeystrokeCase{"azerty", "fr", "", 0, {}, PasteChord::controlV},
        KeystrokeCase{"russian_group_of_ru_us", "ru,us", "", 0, {}, PasteChord::controlV},
        KeystrokeCase{"latin_group_of_ru_us", "ru,us", "", 1, {}, PasteChord::controlV},
        KeystrokeCase{"russian_group_shift_held", "ru,us", "", 0, {"shift"}, PasteChord::controlV},
        KeystrokeCase{"dvorak_group_of_ru_dvorak", "ru,us", ",dvorak", 0, {}, PasteChord::controlV},
        // No v anywhere: Shift+Insert, which Qt fields take from the clipboard.
        KeystrokeCase{"ru_alone", "ru", "", 0, {}, PasteChord::shiftInsert},
        KeystrokeCase{"ru_alone_shift_held", "ru", "", 0, {"shift"}, PasteChord::shiftInsert}),
    [](const testing::TestParamInfo<KeystrokeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace wordlark::x11
