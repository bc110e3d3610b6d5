#pragma once

#include "child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace wordlark::test {

// A private headless X server (Xvfb) on a free display, optionally with the
// openbox window manager. While it lives, DISPLAY names it, so Qt and the
// command-line tools a test runs talk to it.
class XServer {
public:
    struct Options {
        bool withXtest = true;
        bool withWindowManager = true;
    };

    XServer();
    explicit XServer(Options options);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N"
    const std::string& display() const { return m_display; }

    // Starts a window manager (openbox unless told otherwise) and waits until
    // it announces itself (EWMH) and manages windows.
    void startWindowManager(const std::vector<std::string>& command = {"openbox", "--sm-disable"});
    // Ends it and waits until its check window is gone.
    void stopWindowManager();

private:
    std::string m_display;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_windowManager;
};

} // namespace wordlark::test
