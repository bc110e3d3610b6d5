#include "command_panel_controller.h"
#include "fake_platform.h"
#include "preference_keys.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using Lines = std::vector<std::string>;

constexpr std::uint64_t panelId = 0x4200007;

// A window whose keyboard comes and goes as the test says.
class KeyboardWindow final : public AppWindow {
public:
    explicit KeyboardWindow(test::FakeWorkspace& workspace) : m_workspace(workspace) {}
    void centreOnPointerScreen() override {}
    void bringToFront() override { visible = true; }
    void hide() override { visible = false; }
    std::uint64_t windowId() override { return panelId; }
    void setOnKeyboardChange(std::function<void()> onChange) override
    {
        m_onChange = std::move(onChange);
    }

    // What the desktop does, and what the toolkit then says.
    void keyboard(bool holds)
    {
        m_workspace.keyboardWindow = holds ? panelId : 0;
        m_onChange();
    }

    bool visible = false;

private:
    test::FakeWorkspace& m_workspace;
    std::function<void()> m_onChange;
};

class CommandPanelControllerTest : public testing::Test {
protected:
    CommandPanelControllerTest()
    {
        platform.enableLogging();
        platform.inputSource.sources = {{.id = "ru", .asciiCapable = false},
                                        {.id = "us", .asciiCapable = true}};
        platform.inputSource.current = "ru";
        // A folder with a prompt: the panel has nothing to say when it opens.
        platform.preferences.setString(PreferenceKeys::promptFolderPath, prompts.path().string());
        prompts.write("hello.md", "Hello");
    }

    test::FakePlatform platform;
    test::TemporaryFolder prompts;
    KeyboardWindow* window = nullptr;
    CommandPanelController controller{[this](CommandPanelModel&) {
        auto made = std::make_unique<KeyboardWindow>(platform.workspace);
        window = made.get();
        return made;
    }};
};

TEST_F(CommandPanelControllerTest, AsksForTheKeyboardAsAPagerWould)
{
    controller.show(std::nullopt);
    ASSERT_EQ(platform.workspace.activationRequests.size(), 1u);
    EXPECT_EQ(platform.workspace.activationRequests[0].windowId, 0x4200007u);
}

TEST_F(CommandPanelControllerTest, CancellingGivesTheKeyboardBackToTheTargetOnlyIfThePanelHeldIt)
{
    const TargetApplication editor{.windowId = 0x500001, .processId = 7, .windowClass = "Gedit"};
    struct Case {
        const char* name;
        bool panelHoldsKeyboard;
        bool targetOpen;
        bool targetActivated;
    };
    for (const Case& row :
         {Case{"held", true, true, true}, Case{"the user clicked elsewhere", false, true, false},
          Case{"the target closed", true, false, false}}) {
        SCOPED_TRACE(row.name);
        controller.show(editor);
        window->keyboard(row.panelHoldsKeyboard);
        platform.workspace.closedWindow =
            row.targetOpen ? std::nullopt : std::optional<std::uint64_t>(editor.windowId);
        platform.workspace.activationRequests.clear();

        controller.model().onCancelled()();

        EXPECT_FALSE(window->visible);
        EXPECT_EQ(platform.workspace.activationRequests,
                  row.targetActivated ? std::vector<TargetApplication>{editor}
                                      : std::vector<TargetApplication>{});
    }
}

// A window manager that keeps the keyboard elsewhere (focus-stealing
// prevention) gets the user's keys: those keep the user's layout, and the
// panel says why it does not react.
TEST_F(CommandPanelControllerTest, TheLayoutIsSwitchedOnlyWhileThePanelHoldsTheKeyboard)
{
    controller.show(std::nullopt);
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(platform.inputSource.current, "ru") << "switched without the keyboard";

    window->keyboard(false); // still none a moment later
    EXPECT_EQ(controller.model().message(), CommandPanelController::withoutKeyboardMessage);
    EXPECT_EQ(platform.inputSource.current, "ru");

    window->keyboard(true); // the user clicked the panel
    EXPECT_EQ(platform.inputSource.current, "us");
    EXPECT_EQ(controller.model().message(), "");

    window->keyboard(false); // and then another window
    EXPECT_EQ(platform.inputSource.current, "ru");
    window->keyboard(true);
    EXPECT_EQ(platform.inputSource.current, "us");

    controller.dismiss();
    EXPECT_EQ(platform.inputSource.current, "ru");
    EXPECT_FALSE(window->visible);
    // What comes after the panel is gone changes nothing.
    window->keyboard(true);
    EXPECT_EQ(platform.inputSource.current, "ru");
    EXPECT_EQ(platform.inputSource.selections, (Lines{"us", "ru", "us", "ru"}));
}

// Shown again before the window manager took the keyboard away, the panel
// hears of nothing from the toolkit; the desktop's word counts.
TEST_F(CommandPanelControllerTest, ShownWhileItHoldsTheKeyboardItSwitchesAtOnce)
{
    platform.workspace.keyboardWindow = panelId;
    controller.show(std::nullopt);
    EXPECT_EQ(platform.inputSource.current, "us");
}

TEST_F(CommandPanelControllerTest, ShowingAgainWhileShownKeepsTheUsersLayoutToGoBackTo)
{
    controller.show(std::nullopt);
    window->keyboard(true);
    controller.show(std::nullopt); // the hot key once more
    controller.dismiss();
    EXPECT_EQ(platform.inputSource.current, "ru");
}

TEST_F(CommandPanelControllerTest, AMessageOfARunIsNotReplacedByTheKeyboardNote)
{
    controller.show(std::nullopt);
    window->keyboard(true);
    controller.model().setMessage("Enter a keyword.");
    window->keyboard(false);
    EXPECT_EQ(controller.model().message(), "Enter a keyword.");
}

} // namespace
} // namespace wordlark
