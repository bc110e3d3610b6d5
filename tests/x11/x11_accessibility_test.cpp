#include "qt_display.h"
#include "x11_accessibility.h"
#include "x11_test_main.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace wordlark::x11 {
namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

TEST(X11AccessibilityTest, TrustedOnTheServerQtRunsOn)
{
    X11Accessibility accessibility(test::qtDisplay().connection());
    EXPECT_TRUE(accessibility.isTrusted(false));
    EXPECT_TRUE(accessibility.isTrusted(true));
}

TEST(X11AccessibilityTest, NotTrustedOnAServerWithoutXtest)
{
    Connection connection;
    {
        // The second server points DISPLAY at itself while it lives; connect
        // to it by name and leave DISPLAY to the suite's server right away.
        test::XServer plain({.withXtest = false, .withWindowManager = false});
        connection.reset(xcb_connect(plain.display().c_str(), nullptr));
        ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
        X11Accessibility accessibility(connection.get());
        EXPECT_FALSE(accessibility.isTrusted(false));
        EXPECT_FALSE(accessibility.isTrusted(true));
        // The same server with XTEST, as a control that the query itself works.
        test::XServer withXtest({.withXtest = true, .withWindowManager = false});
        Connection other(xcb_connect(withXtest.display().c_str(), nullptr));
        ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
        EXPECT_TRUE(X11Accessibility(other.get()).isTrusted(false));
        connection.reset();
    }
    EXPECT_EQ(std::string(std::getenv("DISPLAY")), test::testXServer().display());
}

} // namespace
} // namespace wordlark::x11
