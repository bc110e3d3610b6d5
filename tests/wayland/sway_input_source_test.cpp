// Sway's keyboard layouts as input sources, against a real headless sway whose
// keyboard is the test's virtual one with the layouts "us,ru".

#include "fake_platform.h"
#include "input_source_contract.h"
#include "input_source_service.h"
#include "platform.h"
#include "posix_handles.h"
#include "sway_input_source.h"
#include "sway_ipc.h"
#include "sway_session.h"
#include "temporary_folder.h"
#include "virtual_test_keyboard.h"
#include "wayland_test_main.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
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
        return sourceOfLayout(testSway().activeLayout(), latin, other);
    }
    // Indexes out of range or of the other layout, names of no layout.
    static std::vector<std::string> strayIds()
    {
        return {"0:Russian",      "2:Russian",      "1",           ":Russian", "x:Russian",
                "1:English (US)", "2:English (US)", "English (US)"};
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
    // Sway switches on Wordlark's connection while the test asks on its own:
    // the switch shows once sway has handled it.
    static bool becomesActive(std::uint32_t layout)
    {
        return spinUntil([layout] { return activeLayout() == layout; });
    }

    SwayInputSource& sources = traits.sources;
};

// The layouts are found by the description sway reports, variants included;
// the keyboard with the most layouts speaks for the seat.
TEST_F(SwayInputSourceTest, LayoutsOfAnotherKeyboardAreJudgedByTheirKeys)
{
    // XKB keymaps hold at most four layouts.
    VirtualTestKeyboard wider("us(dvorak),gr,fr(azerty),ara");
    const std::vector<InputSourcePort::Source> expected = {
        {.id = "0:English (Dvorak)", .asciiCapable = true},
        {.id = "1:Greek", .asciiCapable = false},
        {.id = "2:French (AZERTY)", .asciiCapable = true},
        {.id = "3:Arabic", .asciiCapable = false},
    };
    EXPECT_TRUE(spinUntil([&] { return readSourcesOf(sources).enabled == expected; }))
        << testing::PrintToString(idsOf(readSourcesOf(sources)));
}

// Wordlark's own virtual keyboard has one layout: it neither speaks for the
// seat nor stops the switch.
TEST_F(SwayInputSourceTest, SelectWorksBesideASingleLayoutKeyboard)
{
    VirtualTestKeyboard single("us");
    sources.select(ru);
    EXPECT_TRUE(becomesActive(1));
    sources.select(us);
    EXPECT_TRUE(becomesActive(0));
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
        EXPECT_TRUE(spinUntil([&] { return !platform.logLines().empty(); })) << name;
        EXPECT_TRUE(becomesActive(panelLayout)) << name;
        service.restoreInputSourceIfNeeded();
        EXPECT_TRUE(becomesActive(userLayout)) << name;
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

// Reading never waits for sway: the answer comes from the event loop, and
// one that does not come within the bound is no sources at all; a switch
// then goes nowhere.
TEST_F(SwayInputSourceTest, WithoutAnAnsweringSwayNothingIsSelectedAndNothingWaits)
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
        unreachable.select(us);
        EXPECT_EQ(readSourcesOf(unreachable), InputSourcePort::Sources{}) << name;
        unreachable.select(us);
        spinFor(2 * wayland::SwayIpc::answerBound);
        EXPECT_EQ(activeLayout(), 1u) << name;
    }
}

// A sway that answers again after one that did not is asked afresh.
TEST_F(SwayInputSourceTest, AReadAfterAFailedOneConnectsAgain)
{
    ASSERT_TRUE(testSway().runCommand("input type:keyboard xkb_switch_layout 1"));
    TemporaryFolder folder;
    const auto path = folder.path() / "sway.sock";
    std::optional<SilentSocket> silent(std::in_place, path);
    SwayInputSource flaky(path.string());
    EXPECT_EQ(readSourcesOf(flaky), InputSourcePort::Sources{});
    silent.reset();
    std::filesystem::remove(path);
    std::filesystem::create_symlink(testSway().ipcSocket(), path);
    EXPECT_EQ(readSourcesOf(flaky).current, ru);
}

} // namespace
} // namespace wordlark::test
