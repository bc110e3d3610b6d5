/*
 * Checks three translations against the keymap of a live X server: virtual key codes to X key
 * codes and back, a key to the text it types without modifiers, and modifier masks to the roles
 * the server gives them. The fixture borrows the connection and keymap of the shared Qt display.
 * Tests change the layout or modifier mapping on the server itself, so each lookup object is built
 * after the change it is meant to see, and TearDown resets the server for the next test.
 */
#include "key_down_event.h"
#include "keyboard_layout.h"
#include "modifier_mapping.h"
#include "qt_display.h"
#include "temporary_folder.h"
#include "virtual_key_map.h"
#include "virtual_key_table.h"
#include "x11_test_main.h"
#include "x11_test_tools.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace wordlark::x11 {
namespace {

class KeyTranslationTest : public testing::Test {
protected:
    // Back to Xvfb's own keymap, modifier mapping included.
    void TearDown() override { test::KeyboardLayout::set("us"); }

    xcb_connection_t* connection = test::qtDisplay().connection();
    X11Keymap* keymap = &test::qtDisplay().keymap();
};

TEST_F(KeyTranslationTest, EveryTableEntryRoundTripsThroughTheServersKeymap)
{
    // Each entry goes from code to key name, to X key code and back to the code. Two entries
    // sharing one X key code would fail on the way back, since only one of them can be returned.
    const VirtualKeyMap keys(*keymap);
    std::set<std::uint16_t> codes;
    std::set<std::string_view> names;
    for (const auto& entry : VirtualKeyTable::entries()) {
        SCOPED_TRACE(std::string(entry.keyName));
        EXPECT_TRUE(codes.insert(entry.virtualKeyCode).second) << "code listed twice";
        EXPECT_TRUE(names.insert(entry.keyName).second) << "key name listed twice";
        EXPECT_EQ(VirtualKeyTable::keyName(entry.virtualKeyCode), entry.keyName);

        const auto keycode = keys.keycode(entry.virtualKeyCode);
        // Ends the test here, because the lines below dereference the key code.
        ASSERT_TRUE(keycode) << "not in the keymap";
        // The canonical name comes back, not an alias of it.
        EXPECT_STREQ(xkb_keymap_key_get_name(keymap->keymap(), *keycode), entry.keyName.data());
        EXPECT_EQ(keys.virtualKeyCode(*keycode), entry.virtualKeyCode);
    }
    // Without this floor an empty or truncated table would pass, as the loop would have little or
    // nothing to check.
    EXPECT_GE(codes.size(), 100u);
}

TEST_F(KeyTranslationTest, KnownPositionsAndKeysWithoutOne)
{
    const VirtualKeyMap keys(*keymap);
    // X key codes of the evdev keymap Xvfb starts with.
    EXPECT_EQ(keys.keycode(35), 33); // P, AD10
    EXPECT_EQ(keys.keycode(53), 9);  // Escape
    EXPECT_EQ(keys.keycode(9), 55);  // V, AB04
    EXPECT_EQ(keys.keycode(49), 65); // Space
    EXPECT_EQ(keys.virtualKeyCode(33), 35);

    // Modifier keys and unused codes have no position; nothing is ever key code 0.
    for (const std::uint32_t code : {0x37u, 0x38u, 0x3Au, 0x3Bu, 0x34u, 0x47u, 0xFFFFu, 70000u})
        EXPECT_EQ(keys.keycode(code), std::nullopt) << code;
    // Both names exist in the keymap, so the lookup gives a key code; it is the way back to a
    // virtual key code that must come up empty.
    EXPECT_EQ(keys.virtualKeyCode(*keymap->keycode("LWIN")), std::nullopt);
    EXPECT_EQ(keys.virtualKeyCode(*keymap->keycode("PRSC")), std::nullopt);
}

TEST_F(KeyTranslationTest, PositionsStayPutWhenTheLayoutChanges)
{
    // Returns only after the keymap change has been seen, so the map built next reads the German
    // layout.
    test::KeyboardLayout::set("de");
    const VirtualKeyMap keys(*keymap);
    // Z and Y swap their letters in German; the positions keep their codes.
    EXPECT_EQ(keys.keycode(6), keymap->keycode("AB01")); // Z position
    EXPECT_EQ(keys.levelOneText(*keymap->keycode("AB01"), 0), "y");
    EXPECT_EQ(keys.keycode(35), 33);
}

TEST_F(KeyTranslationTest, LevelOneTextOfAKeyInAGroup)
{
    struct Case {
        std::string layouts;
        std::string keyName;
        std::uint32_t group;
        std::optional<std::string> text;
    };
    // Keys whose symbol is a control character, such as Return or Tab, or no character at all,
    // such as F5, must give no text, while Space counts as text. In the wrapping row, us has a
    // single group, so group 1 falls back to group 0 and gives p.
    for (const Case& row : std::vector<Case>{
             {"us", "AD10", 0, "p"},
             {"us", "AE01", 0, "1"},
             {"us", "SPCE", 0, " "},
             {"us", "AC11", 0, "'"},
             {"us", "AD10", 1, "p"}, // a group the key lacks wraps to the first
             {"us", "RTRN", 0, std::nullopt},
             {"us", "ESC", 0, std::nullopt},
             {"us", "TAB", 0, std::nullopt},
             {"us", "BKSP", 0, std::nullopt},
             {"us", "FK05", 0, std::nullopt},
             {"us", "KP1", 0, std::nullopt}, // KP_End without NumLock
             {"de", "AE11", 0, "ß"},
             {"ru", "AD10", 0, "з"},
             {"us,ru", "AD10", 0, "p"},
             {"us,ru", "AD10", 1, "з"},
         }) {
        SCOPED_TRACE(row.layouts + " " + row.keyName + " group " + std::to_string(row.group));
        test::KeyboardLayout::set(row.layouts);
        // Looked up again for each row, after the layout is set, so that the key code and the map
        // below come from the same keymap.
        const auto keycode = keymap->keycode(row.keyName);
        ASSERT_TRUE(keycode);
        EXPECT_EQ(VirtualKeyMap(*keymap).levelOneText(*keycode, row.group), row.text);
    }
}

TEST_F(KeyTranslationTest, ModifierKeysAreToldApartFromOtherKeys)
{
    const VirtualKeyMap keys(*keymap);
    const auto mapping = ModifierMapping::read(connection);
    ASSERT_TRUE(mapping);
    for (const char* name : {"LFSH", "RTSH", "LCTL", "LALT", "LWIN", "CAPS", "NMLK", "LVL3"}) {
        const xcb_keycode_t keycode = *keymap->keycode(name);
        // Either source is enough: the server's modifier mapping or the key's own symbol.
        EXPECT_TRUE(mapping->isModifierKey(keycode) || keys.isModifierKeysym(keycode, 0)) << name;
    }
    // Scroll Lock is bound to no modifier on this server, so only its symbol can tell that it is a
    // modifier key.
    EXPECT_TRUE(keys.isModifierKeysym(*keymap->keycode("SCLK"), 0));
    for (const char* name : {"AD10", "SPCE", "ESC", "FK01", "PRSC"}) {
        const xcb_keycode_t keycode = *keymap->keycode(name);
        EXPECT_FALSE(mapping->isModifierKey(keycode) || keys.isModifierKeysym(keycode, 0)) << name;
    }
}

TEST_F(KeyTranslationTest, ModifierRolesComeFromTheServersModifierMapping)
{
    auto mapping = ModifierMapping::read(connection);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->command(), XCB_MOD_MASK_4);
    EXPECT_EQ(mapping->option(), XCB_MOD_MASK_1);
    EXPECT_EQ(mapping->numLock(), XCB_MOD_MASK_2);
    EXPECT_EQ(mapping->scrollLock(), 0); // Scroll_Lock drives no modifier here
    // 0x0900 is 0x0100 for command plus 0x0800 for option, hence Mod4 and Mod1. Likewise 0x1200
    // below is 0x1000 for control plus 0x0200 for shift.
    EXPECT_EQ(mapping->fromCarbon(0x0900), XCB_MOD_MASK_4 | XCB_MOD_MASK_1);
    EXPECT_EQ(mapping->fromCarbon(0x1200), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(mapping->fromCarbon(0), 0);
    // Four bits go in and three flags come out: Mod2 is NumLock here and has no flag of its own.
    EXPECT_EQ(
        mapping->eventFlags(XCB_MOD_MASK_4 | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2),
        ModifierFlag::command | ModifierFlag::option | ModifierFlag::capsLock);
    auto locks = mapping->lockCombinations();
    // Sorted so that the test does not depend on the order of the list. Two lock modifiers give
    // four subsets: none, CapsLock, NumLock and both.
    std::sort(locks.begin(), locks.end());
    EXPECT_EQ(locks, (std::vector<std::uint16_t>{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                 XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2}));

    const test::TemporaryFolder folder;
    test::moveSuperToMod3(folder.path(), test::testXServer().display());
    // Read again from the server after Super has moved; the roles must follow to Mod3, and Mod4
    // must no longer mean command.
    mapping = ModifierMapping::read(connection);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->command(), XCB_MOD_MASK_3);
    EXPECT_EQ(mapping->fromCarbon(0x0900), XCB_MOD_MASK_3 | XCB_MOD_MASK_1);
    EXPECT_EQ(mapping->eventFlags(XCB_MOD_MASK_3), ModifierFlag::command);
    EXPECT_EQ(mapping->eventFlags(XCB_MOD_MASK_4), 0u);
}

} // namespace
} // namespace wordlark::x11
