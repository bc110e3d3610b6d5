#include "mutter_test_main.h"

#include "log_off_platform.h"

#include <QGuiApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace wordlark::test {

namespace {
MutterSession* g_mutter = nullptr;
RemoteDesktopTestKeyboard* g_keyboard = nullptr;

long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}
} // namespace

MutterSession& testMutter()
{
    return *g_mutter;
}

RemoteDesktopTestKeyboard& testKeyboard()
{
    return *g_keyboard;
}

} // namespace wordlark::test

// Entry point of the GNOME suites: one headless mutter and its session bus
// for the whole program, a Qt application on them for the tests' own windows
// and D-Bus calls, the seat's keyboard, then the tests.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const auto start = std::chrono::steady_clock::now();
    auto mutter = std::make_unique<wordlark::test::MutterSession>();
    wordlark::test::g_mutter = mutter.get();
    int result = 0;
    {
        QGuiApplication application(argc, argv);
        const wordlark::test::LogOffPlatform log;
        wordlark::test::RemoteDesktopTestKeyboard keyboard;
        wordlark::test::g_keyboard = &keyboard;
        std::cout << "mutter and its keyboard ready after "
                  << wordlark::test::millisecondsSince(start) << " ms\n";
        result = RUN_ALL_TESTS();
        wordlark::test::g_keyboard = nullptr;
    }
    wordlark::test::g_mutter = nullptr;
    return result;
}
