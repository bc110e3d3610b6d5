#include "fake_platform.h"
#include "paste_service.h"

#include <gtest/gtest.h>

namespace wordlark {
namespace {

const TargetApplication editor{.windowId = 0x400001, .processId = 100, .windowClass = "Editor"};
const TargetApplication browser{.windowId = 0x500001, .processId = 200, .windowClass = "Browser"};
const TargetApplication terminal{.windowId = 0x600001, .processId = 300, .windowClass = "Term"};

class PasteServiceTest : public ::testing::Test {
protected:
    PasteServiceTest() { platform.workspace.frontmost = terminal; }

    test::FakePlatform platform;
    std::shared_ptr<PasteService> service = PasteService::create();
};

TEST_F(PasteServiceTest, AnActiveTargetGetsTheKeystrokeDuringTheCall)
{
    platform.workspace.frontmost = editor;
    service->paste(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
}

TEST_F(PasteServiceTest, AnActiveTargetLeavesAPendingPasteInPlace)
{
    service->paste(browser);
    platform.workspace.frontmost = editor;
    service->paste(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_TRUE(service->isWaiting());
    platform.workspace.reportActivation(browser);
    EXPECT_EQ(platform.keystroke.pastes, 2);
}

TEST_F(PasteServiceTest, WaitsForTheTargetIgnoringOtherActivations)
{
    service->paste(editor);
    ASSERT_EQ(platform.workspace.activationRequests, std::vector<TargetApplication>{editor});
    EXPECT_TRUE(service->isWaiting());

    platform.workspace.reportActivation(browser);
    platform.workspace.reportActivation(terminal);
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_TRUE(service->isWaiting());

    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());

    // Done: a later activation of the same target posts nothing more.
    platform.workspace.reportActivation(browser);
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, AnotherWindowOfTheTargetProcessCounts)
{
    service->paste(editor);
    platform.workspace.reportActivation(
        {.windowId = 0x400099, .processId = 100, .windowClass = {}});
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, WindowsWithoutAKnownProcessAreMatchedByWindowOnly)
{
    const TargetApplication noPid{.windowId = 0x700001, .processId = 0, .windowClass = {}};
    service->paste(noPid);
    platform.workspace.reportActivation({.windowId = 0x700002, .processId = 0, .windowClass = {}});
    EXPECT_EQ(platform.keystroke.pastes, 0);
    platform.workspace.reportActivation(noPid);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, RegistersBeforeAskingSoAnImmediateReportIsNotLost)
{
    platform.workspace.reportInsideActivate = true;
    service->paste(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());
}

TEST_F(PasteServiceTest, ASecondPasteReplacesTheFirst)
{
    service->paste(editor);
    service->paste(browser);
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
    platform.workspace.reportActivation(browser);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, ARefusedActivationDropsThePasteSilently)
{
    platform.workspace.acceptActivation = false;
    service->paste(editor);
    EXPECT_FALSE(service->isWaiting());
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
}

TEST_F(PasteServiceTest, APendingPasteDoesNotKeepTheServiceAlive)
{
    service->paste(editor);
    const std::weak_ptr<PasteService> weak = service;
    service.reset();
    EXPECT_TRUE(weak.expired());
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
}

} // namespace
} // namespace wordlark
