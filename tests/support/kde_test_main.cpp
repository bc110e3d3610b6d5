#include "kde_test_main.h"

#include "log_off_platform.h"
#include "wordlark_program.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace wordlark::test {

namespace {
KwinSession* g_kwin = nullptr;
}

KwinSession& testKwin()
{
    return *g_kwin;
}

} // namespace wordlark::test

// Entry point of the KDE suites: one headless KWin for the whole program,
// an event loop for the Qt helpers, then the tests.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto kwin = std::make_unique<wordlark::test::KwinSession>(wordlark::test::KwinSession::Options{
        .layouts = "us,ru",
        .fakeInputPrograms = {"/proc/self/exe", wordlark::test::WordlarkProgram::path()}});
    std::cout << "KWin started in " << kwin->startupTime().count() << " ms" << std::endl;
    wordlark::test::g_kwin = kwin.get();
    int result = 0;
    {
        QGuiApplication application(argc, argv);
        const wordlark::test::LogOffPlatform log;
        result = RUN_ALL_TESTS();
    }
    wordlark::test::g_kwin = nullptr;
    return result;
}
