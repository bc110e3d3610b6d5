#pragma once

#include "fake_ports.h"
#include "in_memory_preferences.h"
#include "platform.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <string>
#include <vector>

namespace wordlark::test {

// Installs in-memory preferences and a fake of every port for one test, with
// HOME and XDG_STATE_HOME in a temporary folder so the log lands there.
class FakePlatform {
public:
    FakePlatform();

    InMemoryPreferences preferences;
    FakeClipboard clipboard;
    FakeClipboardSnapshot clipboardSnapshot{clipboard};
    FakeAccessibility accessibility;
    FakeWorkspace workspace;
    FakeKeystroke keystroke;
    FakeMainQueue mainQueue;
    FakeFileOpener fileOpener;
    FakeInputSource inputSource;
    FakeHotKey hotKey;
    FakeKeyMonitor keyMonitor;
    FakeNotifications notifications;

    const TemporaryFolder& home() const { return m_home; }

    // Turns the diagnostic log on; logLines() then returns what was logged.
    void enableLogging();
    // The log's messages in order, without their timestamps.
    std::vector<std::string> logLines() const;

private:
    TemporaryFolder m_home;
    ScopedEnvironment m_homeVariable;
    ScopedEnvironment m_stateVariable;
    Platform::Installation m_installation;
};

} // namespace wordlark::test
