// What the frameworks' names say: which input methods and engines are Latin
// keyboard layouts, and where IBus's bus address is written. No framework
// runs here; the layouts are compiled from the system's keyboard rules.

#include "fcitx_input_source.h"
#include "ibus_address.h"
#include "ibus_input_source.h"
#include "latin_layouts.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

namespace wordlark::input_method {
namespace {

struct NameCase {
    const char* source;
    bool asciiCapable;
};

void PrintTo(const NameCase& row, std::ostream* out)
{
    *out << row.source;
}

// Buses that are never connected: telling names apart needs no framework.
QDBusConnection noBus()
{
    return QDBusConnection(QString());
}

class FcitxNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FcitxNameTest, KeyboardLayoutsOfLatinLettersAreAsciiCapable)
{
    xkb::LatinLayouts layouts;
    FcitxInputSource fcitx(noBus(), layouts);
    EXPECT_EQ(fcitx.isAsciiCapable(GetParam().source), GetParam().asciiCapable);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FcitxNameTest,
    testing::Values(NameCase{"keyboard-us", true}, NameCase{"keyboard-fr", true},
                    // Variants follow the layout, some with dashes of their own.
                    NameCase{"keyboard-us-dvorak", true}, NameCase{"keyboard-us-alt-intl", true},
                    NameCase{"keyboard-fr-bepo", true}, NameCase{"keyboard-jp", true},
                    NameCase{"keyboard-ru", false}, NameCase{"keyboard-gr", false},
                    NameCase{"keyboard-il", false}, NameCase{"keyboard-ara", false},
                    // A variant of a non-Latin layout that is Latin itself.
                    NameCase{"keyboard-rs-latin", true},
                    // Layouts and variants the keyboard rules do not know.
                    NameCase{"keyboard-zz", false}, NameCase{"keyboard-us-nosuchvariant", false},
                    NameCase{"keyboard-", false},
                    // Methods that compose are never Latin, whatever their name.
                    NameCase{"pinyin", false}, NameCase{"mozc", false}, NameCase{"hangul", false},
                    NameCase{"keyboardus", false}));

class IbusNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(IbusNameTest, XkbEnginesOfLatinLettersAreAsciiCapable)
{
    xkb::LatinLayouts layouts;
    IbusInputSource ibus(noBus(), layouts);
    EXPECT_EQ(ibus.isAsciiCapable(GetParam().source), GetParam().asciiCapable);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IbusNameTest,
    testing::Values(NameCase{"xkb:us::eng", true}, NameCase{"xkb:de::ger", true},
                    NameCase{"xkb:us:dvorak:eng", true}, NameCase{"xkb:us:alt-intl:eng", true},
                    NameCase{"xkb:ru::rus", false}, NameCase{"xkb:ua::ukr", false},
                    NameCase{"xkb:rs:latin:srp", true}, NameCase{"xkb:zz::zzz", false},
                    NameCase{"xkb:us", false}, NameCase{"libpinyin", false},
                    NameCase{"anthy", false}, NameCase{"mozc-jp", false}));

struct AddressFileCase {
    const char* display;
    const char* waylandDisplay;
    const char* fileName;
};

void PrintTo(const AddressFileCase& row, std::ostream* out)
{
    *out << "DISPLAY=" << row.display << " WAYLAND_DISPLAY=" << row.waylandDisplay;
}

class IbusAddressFileTest : public testing::TestWithParam<AddressFileCase> {};

TEST_P(IbusAddressFileTest, IsNamedAfterTheMachineAndTheDisplay)
{
    const AddressFileCase& row = GetParam();
    EXPECT_EQ(IbusAddress::fileName("0123abcd", row.display, row.waylandDisplay), row.fileName);
}

INSTANTIATE_TEST_SUITE_P(Displays, IbusAddressFileTest,
                         testing::Values(AddressFileCase{":0", "", "0123abcd-unix-0"},
                                         // The screen plays no part.
                                         AddressFileCase{":91.0", "", "0123abcd-unix-91"},
                                         AddressFileCase{"remote:12.1", "", "0123abcd-remote-12"},
                                         // Wayland first, as IBus's clients look for it.
                                         AddressFileCase{":0", "wayland-1",
                                                         "0123abcd-unix-wayland-1"},
                                         AddressFileCase{"", "", "0123abcd-unix-0"}));

TEST(IbusAddressTest, TheFileGivesTheAddressAndTheDaemon)
{
    const auto content =
        IbusAddress::parse("# This file is created by ibus-daemon, please do not modify it.\n"
                           "IBUS_ADDRESS=unix:abstract=/home/u/.cache/ibus/dbus-x,guid=79ee\n"
                           "IBUS_DAEMON_PID=26760\n");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->address, "unix:abstract=/home/u/.cache/ibus/dbus-x,guid=79ee");
    EXPECT_EQ(content->daemon, 26760);

    // Without an address there is nothing to connect to; a bad process id is no process.
    EXPECT_FALSE(IbusAddress::parse("IBUS_DAEMON_PID=1\n"));
    EXPECT_FALSE(IbusAddress::parse(""));
    const auto withoutDaemon = IbusAddress::parse("IBUS_ADDRESS=unix:path=/b\nIBUS_DAEMON_PID=x1");
    ASSERT_TRUE(withoutDaemon);
    EXPECT_EQ(withoutDaemon->address, "unix:path=/b");
    EXPECT_EQ(withoutDaemon->daemon, std::nullopt);
}

} // namespace
} // namespace wordlark::input_method
