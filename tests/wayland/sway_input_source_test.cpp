// Sway's keyboard layouts as input sources, against a real headless sway whose
// keyboard is the test's virtual one with the layouts "us,ru".

#include "fake_platform.h"
#include "input_source_service.h"
#include "platform.h"
#include "posix_handles.h"
#include "sway_input_source.h"
#include "sway_session.h"
#include "temporary_folder.h"
#include "virtual_test_keyboard.h"
#include "wayland_test_main.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>

namespace wordlark::test {
namespace {

using wayland::SwayInputSource;

const std::string us = "0:English (US)";
const std::string ru = "1:Russian";

class SwayInputSourceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        keyboard = std::make_unique<VirtualTestKeyboard>(
            "us,ru", [] { return testSway().activeLayout().value_or(0); });
    }
    static void TearDownTestSuite() { keyboard.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 0"));
    }

    static std::uint32_t activeLayout() { return testSway().activeLayout().value_or(99); }

    static inline std::unique_ptr<VirtualTestKeyboard> keyboard;
    SwayInputSource sources{testSway().ipcSocket()};
};

TEST_F(SwayInputSourceTest, SourcesAreTheLayoutsOfTheKeyboardInOrder)
{
    EXPECT_EQ(sources.enabledSources(), (std::vector<std::string>{us, ru}));
    EXPECT_EQ(sources.currentSource(), us);
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    EXPECT_EQ(sources.currentSource(), ru);
}

TEST_F(SwayInputSourceTest, OnlyLayoutsThatTypeLatinLettersAreAsciiCapable)
{
    const struct {
        std::string source;
        bool ascii;
    } cases[] = {
        {us, true},
        {ru, false},
        // Ids of layouts that are not (or no longer) where they say.
        {"1:English (US)", false},
        {"2:English (US)", false},
        {"English (US)", false},
        {"", false},
    };
    for (const auto& [source, ascii] : cases) {
        EXPECT_EQ(sources.isAsciiCapable(source), ascii) << source;
        EXPECT_EQ(sources.isSelectCapable(source), source == us || source == ru) << source;
    }
}

// The layouts are found by the description sway reports, variants included;
// the keyboard with the most layouts speaks for the seat.
TEST_F(SwayInputSourceTest, LayoutsOfAnotherKeyboardAreJudgedByTheirKeys)
{
    // XKB keymaps hold at most four layouts.
    VirtualTestKeyboard wider("us(dvorak),gr,fr(azerty),ara");
    const struct {
        std::string source;
        bool ascii;
    } cases[] = {
        {"0:English (Dvorak)", true},
        {"1:Greek", false},
        {"2:French (AZERTY)", true},
        {"3:Arabic", false},
    };
    std::vector<std::string> expected;
    for (const auto& [source, ascii] : cases) {
        expected.push_back(source);
        EXPECT_EQ(sources.isAsciiCapable(source), ascii) << source;
    }
    EXPECT_EQ(sources.enabledSources(), expected);
}

TEST_F(SwayInputSourceTest, SelectSwitchesTheKeyboardAsSwayReports)
{
    sources.select(ru);
    EXPECT_EQ(activeLayout(), 1u);
    EXPECT_EQ(sources.currentSource(), ru);
    sources.select(us);
    EXPECT_EQ(activeLayout(), 0u);
    EXPECT_EQ(sources.currentSource(), us);
}

// Wordlark's own virtual keyboard has one layout: it neither speaks for the
// seat nor stops the switch.
TEST_F(SwayInputSourceTest, SelectWorksBesideASingleLayoutKeyboard)
{
    VirtualTestKeyboard single("us");
    sources.select(ru);
    EXPECT_EQ(activeLayout(), 1u);
    sources.select(us);
    EXPECT_EQ(activeLayout(), 0u);
}

TEST_F(SwayInputSourceTest, SelectIgnoresIdsOfNoLayout)
{
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    for (const std::string source : {"0:Russian", "2:Russian", "1", ":Russian", "x:Russian", ""}) {
        sources.select(source);
        EXPECT_EQ(activeLayout(), 1u) << source;
    }
}

// The core's service on this port: the first Latin layout while the panel is
// open, the user's layout back afterwards.
TEST_F(SwayInputSourceTest, TheServiceSwitchesToTheFirstLatinLayoutAndBack)
{
    const struct {
        const char* otherKeyboard; // with more layouts than the suite's: it speaks for the seat
        std::uint32_t userLayout;
        std::uint32_t panelLayout;
        const char* logLine;
    } cases[] = {
        {nullptr, 1, 0, "input source switched to roman"},
        {"ru,fr(azerty),gr", 2, 1, "input source switched to roman"},
        {"ru,gr,ua", 1, 1, "input source switch failed: roman input source not found"},
    };
    for (const auto& [otherKeyboard, userLayout, panelLayout, logLine] : cases) {
        const std::string name = otherKeyboard ? otherKeyboard : "us,ru";
        FakePlatform platform;
        platform.enableLogging();
        const Platform::Installation swayInputSource{
            PlatformPorts{.preferences = &platform.preferences, .inputSource = &sources}};
        const auto other = otherKeyboard ? std::make_unique<VirtualTestKeyboard>(otherKeyboard)
                                         : std::unique_ptr<VirtualTestKeyboard>();
        ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout " +
                                          std::to_string(userLayout)));
        InputSourceService service;
        service.switchToRomanInputSourceIfNeeded();
        EXPECT_EQ(activeLayout(), panelLayout) << name;
        service.restoreInputSourceIfNeeded();
        EXPECT_EQ(activeLayout(), userLayout) << name;
        EXPECT_EQ(platform.logLines(), (std::vector<std::string>{logLine, "input source restored"}))
            << name;
    }
}

// A socket that accepts connections but never answers, as a hung compositor's.
class SilentSocket {
public:
    explicit SilentSocket(const std::filesystem::path& path)
        : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                0 ||
            ::listen(m_socket.get(), 8) != 0)
            throw std::runtime_error("cannot listen on " + path.string());
    }

private:
    FileDescriptor m_socket;
};

TEST_F(SwayInputSourceTest, WithoutAnAnsweringSwayNothingIsSelectedAndNothingHangs)
{
    TemporaryFolder folder;
    const auto silent = folder.path() / "silent.sock";
    const SilentSocket listening(silent);
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    const struct {
        const char* name;
        std::optional<std::string> socket;
    } cases[] = {
        {"no SWAYSOCK", std::nullopt},
        {"no such socket", (folder.path() / "missing.sock").string()},
        {"a socket that never answers", silent.string()},
    };
    for (const auto& [name, socket] : cases) {
        SwayInputSource unreachable(socket);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(unreachable.currentSource(), std::nullopt) << name;
        EXPECT_TRUE(unreachable.enabledSources().empty()) << name;
        EXPECT_FALSE(unreachable.isAsciiCapable(us)) << name;
        EXPECT_FALSE(unreachable.isSelectCapable(us)) << name;
        unreachable.select(us);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << name;
        EXPECT_EQ(activeLayout(), 1u) << name;
    }
}

} // namespace
} // namespace wordlark::test
