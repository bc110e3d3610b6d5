#include "wayland_test_main.h"

#include "log_off_platform.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

namespace wordlark::test {

namespace {
SwaySession* g_sway = nullptr;
}

SwaySession& testSway()
{
    return *g_sway;
}

} // namespace wordlark::test

// Entry point of the Wayland suites: one headless sway for the whole
// program (starting one takes a while), a Qt application on it for the
// tests' own windows and the Qt helpers, then the tests.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto sway = std::make_unique<wordlark::test::SwaySession>();
    wordlark::test::g_sway = sway.get();
    int result = 0;
    {
        QGuiApplication application(argc, argv);
        const wordlark::test::LogOffPlatform log;
        result = RUN_ALL_TESTS();
    }
    wordlark::test::g_sway = nullptr;
    return result;
}
