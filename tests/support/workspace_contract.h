#pragma once

// What every workspace back-end that knows other programs' windows
// promises, run against the real one under its display server with real
// windows. A test program includes this once and instantiates the suite
// with its back-end's traits:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sway, WorkspaceContract, WaylandWorkspaceTraits);
//
// A traits type offers:
//
//   static constexpr bool knowsProcesses;
//                                // whether targets carry their process id
//   bool ready();                // the workspace follows the windows now
//   WorkspacePort& port();
//   std::unique_ptr<T> openTarget(const std::string& windowClass);
//                                // a window of that class (WM_CLASS or
//                                // app_id), in front; T has quit()
//   pid_t processOf(const T&);
//   bool hasKeyboard(const T&);  // as the display server itself tells
//
// The back-end's quirks (no window manager, pings, reports from others)
// stay in its own test program.

#include "event_loop.h"
#include "subscription.h"
#include "target_application.h"
#include "workspace_port.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

template <typename Traits> class WorkspaceContract : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(spinUntil([&] { return traits.ready(); }));
        m_reporting = traits.port().activations().add([this](const TargetApplication& target) {
            reported.push_back(target.windowClass.value_or("?"));
        });
    }

    std::optional<std::string> frontClass()
    {
        const auto front = traits.port().frontmostApplication();
        return front ? front->windowClass : std::nullopt;
    }

    // Waits until the workspace has the window of the class in front.
    TargetApplication frontOf(const std::string& name)
    {
        EXPECT_TRUE(spinUntil([&] { return frontClass() == name; }))
            << name << " never came to the front; " << frontClass().value_or("nothing")
            << " is there";
        return traits.port().frontmostApplication().value_or(TargetApplication{});
    }

    Traits traits;
    std::vector<std::string> reported;

private:
    Subscription m_reporting;
};

TYPED_TEST_SUITE_P(WorkspaceContract);

TYPED_TEST_P(WorkspaceContract, TheWindowInFrontIsTheOneWithTheKeyboard)
{
    auto& traits = this->traits;
    const auto first = traits.openTarget("wordlark.first");
    const TargetApplication firstWindow = this->frontOf("wordlark.first");
    const auto second = traits.openTarget("wordlark.second");
    const TargetApplication secondWindow = this->frontOf("wordlark.second");

    EXPECT_TRUE(traits.hasKeyboard(*second));
    EXPECT_NE(secondWindow.windowId, firstWindow.windowId);
    EXPECT_TRUE(traits.port().isActive(secondWindow));
    EXPECT_FALSE(traits.port().isActive(firstWindow));
    if constexpr (TypeParam::knowsProcesses) {
        EXPECT_EQ(firstWindow.processId, traits.processOf(*first));
        EXPECT_EQ(secondWindow.processId, traits.processOf(*second));
    }
}

// The request goes through the display server; the activation comes back
// later as a report, once. (Reports of the windows opened before may still
// be on their way.)
TYPED_TEST_P(WorkspaceContract, ActivateBringsATargetBackAndReportsIt)
{
    auto& traits = this->traits;
    const auto first = traits.openTarget("wordlark.first");
    const TargetApplication firstWindow = this->frontOf("wordlark.first");
    const auto second = traits.openTarget("wordlark.second");
    this->frontOf("wordlark.second");
    auto& reported = this->reported;
    const auto before = static_cast<long>(reported.size());

    ASSERT_TRUE(traits.port().activate(firstWindow));
    EXPECT_EQ(static_cast<long>(reported.size()), before) << "reported inside the request";
    EXPECT_TRUE(spinUntil([&] { return traits.hasKeyboard(*first); }));
    EXPECT_TRUE(spinUntil([&] { return traits.port().isActive(firstWindow); }));
    EXPECT_EQ(traits.port().frontmostApplication(), firstWindow);
    EXPECT_TRUE(spinUntil([&] {
        return static_cast<long>(reported.size()) > before && reported.back() == "wordlark.first";
    })) << testing::PrintToString(reported);
    // After the request, and after the second window's report where that
    // came late: the first window once.
    const auto lastSecond = std::find(reported.rbegin(), reported.rend(), "wordlark.second");
    const auto since = std::max(reported.begin() + before, lastSecond.base());
    EXPECT_EQ(std::count(since, reported.end(), "wordlark.first"), 1)
        << testing::PrintToString(reported);
}

TYPED_TEST_P(WorkspaceContract, AClosedWindowIsNoLongerOpenAndCannotBeActivated)
{
    auto& traits = this->traits;
    const auto first = traits.openTarget("wordlark.first");
    const TargetApplication firstWindow = this->frontOf("wordlark.first");
    const auto second = traits.openTarget("wordlark.second");
    const TargetApplication secondWindow = this->frontOf("wordlark.second");
    EXPECT_TRUE(traits.port().isOpen(secondWindow));

    second->quit();
    EXPECT_TRUE(spinUntil([&] { return !traits.port().isOpen(secondWindow); }));
    EXPECT_TRUE(traits.port().isOpen(firstWindow));
    EXPECT_FALSE(traits.port().activate(secondWindow));
}

REGISTER_TYPED_TEST_SUITE_P(WorkspaceContract, TheWindowInFrontIsTheOneWithTheKeyboard,
                            ActivateBringsATargetBackAndReportsIt,
                            AClosedWindowIsNoLongerOpenAndCannotBeActivated);

} // namespace wordlark::test
