#include "x11_test_main.h"

#include "log_off_platform.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace wordlark::test {

namespace {
XServer* g_server = nullptr;
}

XServer& testXServer()
{
    return *g_server;
}

} // namespace wordlark::test

// Entry point of the suites that need a display: one Xvfb with openbox and one
// QApplication on it for the whole program, then the tests.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto server = std::make_unique<wordlark::test::XServer>();
    wordlark::test::g_server = server.get();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        const wordlark::test::LogOffPlatform log;
        result = RUN_ALL_TESTS();
    }
    wordlark::test::g_server = nullptr;
    return result;
}
