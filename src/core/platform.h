#pragma once

namespace wordlark {

class AccessibilityPort;
class ClipboardPort;
class ClipboardSnapshotPort;
class FileOpenerPort;
class HotKeyPort;
class InputSourcePort;
class KeyMonitorPort;
class KeystrokePort;
class MainQueuePort;
class NotificationPort;
class Preferences;
class WorkspacePort;

// The process-wide set of platform implementations, chosen once at start-up.
// Nothing here is owned: whoever installs the ports keeps them alive.
struct PlatformPorts {
    Preferences* preferences = nullptr;
    ClipboardPort* clipboard = nullptr;
    ClipboardSnapshotPort* clipboardSnapshot = nullptr;
    AccessibilityPort* accessibility = nullptr;
    WorkspacePort* workspace = nullptr;
    KeystrokePort* keystroke = nullptr;
    MainQueuePort* mainQueue = nullptr;
    FileOpenerPort* fileOpener = nullptr;
    InputSourcePort* inputSource = nullptr;
    HotKeyPort* hotKey = nullptr;
    KeyMonitorPort* keyMonitor = nullptr;
    NotificationPort* notifications = nullptr;
};

class Platform {
public:
    // Installs ports for the lifetime of this object, then puts back the set
    // that was installed before. main() holds one; so does each test fixture.
    class Installation {
    public:
        explicit Installation(const PlatformPorts& ports);
        ~Installation();
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;

    private:
        PlatformPorts m_previous;
    };

    // Each accessor ends the program with a message when its port is missing:
    // that is a wiring mistake, not a run-time condition.
    static Preferences& preferences();
    static ClipboardPort& clipboard();
    static ClipboardSnapshotPort& clipboardSnapshot();
    static AccessibilityPort& accessibility();
    static WorkspacePort& workspace();
    static KeystrokePort& keystroke();
    static MainQueuePort& mainQueue();
    static FileOpenerPort& fileOpener();
    static InputSourcePort& inputSource();
    static HotKeyPort& hotKey();
    static KeyMonitorPort& keyMonitor();
    static NotificationPort& notifications();
};

} // namespace wordlark
