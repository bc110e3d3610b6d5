// Sway's keyboard layouts as input sources, against a real headless sway whose
// keyboard is the test's virtual one with the layouts "us,ru".

#include "fake_platform.h"
#include "input_source_contract.h"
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

// The layouts "us,ru" of a keyboard of the test's own; the layout the
// keyboard is on is what sway reports of its inputs.
struct SwayInputSourceTraits {
    bool switchElsewhere(const InputSourcePort::SourceId& id)
    {
        return testSway().runCommand(std::string("input type:keyboard xkb_switch_layout ") +
                                     (id == latin ? "0" : "1"));
    }
    InputSourcePort& port() { return sources; }
    std::optional<InputSourcePort::SourceId> keyboardSource()
    {
        switch (testSway().activeLayout().value_or(99)) {
        case 0:
            return latin;
        case 1:
            return other;
        default:
            return std::nullopt;
        }
    }
    // Indexes out of range or of the other layout, names of no layout.
    static std::vector<std::string> strayIds()
    {
        return {"0:Russian", "2:Russian", "1", ":Russian", "x:Russian", "1:English (US)"};
    }

    VirtualTestKeyboard keyboard{"us,ru", [] {
                                     return testSway().activeLayout().value_or(0);
                                 }};
    SwayInputSource sources{testSway().ipcSocket()};
    const InputSourcePort::SourceId latin = us;
    const InputSourcePort::SourceId other = ru;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sway, InputSourceContract, SwayInputSourceTraits);

// Sway's own cases start as the contract's do, on "us" with both layouts told.
class SwayInputSourceTest : public InputSourceContract<SwayInputSourceTraits> {
protected:
    static std::uint32_t activeLayout() { return testSway().activeLayout().value_or(99); }

    SwayInputSource& sources = traits.sources;
};

// The contract selects these ids; here the questions about them are asked.
TEST_F(SwayInputSourceTest, IdsOfLayoutsThatAreNotWhereTheySayAreNeitherLatinNorSelectable)
{
    std::vector<std::string> strays = SwayInputSourceTraits::strayIds();
    strays.insert(strays.end(), {"2:English (US)", "English (US)", ""});
    for (const auto& source : strays) {
        EXPECT_FALSE(sources.isAsciiCapable(source)) << source;
        EXPECT_FALSE(sources.isSelectCapable(source)) << source;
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

// The core's service on this port while another keyboard with more layouts
// speaks for the seat: its first Latin layout while the panel is open, the
// user's layout back afterwards (the suite's own keyboard is the contract's).
TEST_F(SwayInputSourceTest, TheServiceGoesByTheKeyboardWithTheMostLayouts)
{
    const struct {
        const char* otherKeyboard;
        std::uint32_t userLayout;
        std::uint32_t panelLayout;
        const char* logLine;
    } cases[] = {
        {"ru,fr(azerty),gr", 2, 1, "input source switched to roman"},
        {"ru,gr,ua", 1, 1, "input source switch failed: roman input source not found"},
    };
    for (const auto& [otherKeyboard, userLayout, panelLayout, logLine] : cases) {
        const std::string name = otherKeyboard;
        FakePlatform platform;
        platform.enableLogging();
        const Platform::Installation swayInputSource{
            PlatformPorts{.preferences = &platform.preferences, .inputSource = &sources}};
        const VirtualTestKeyboard other(otherKeyboard);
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
