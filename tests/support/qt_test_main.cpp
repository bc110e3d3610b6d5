#include "log_off_platform.h"

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Entry point of the suites that need a Qt application object. Without a
// platform chosen in the environment they run headless.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const wordlark::test::LogOffPlatform log;
    return RUN_ALL_TESTS();
}
