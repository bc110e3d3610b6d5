#pragma once

#include "key_down_event.h"
#include "key_monitor_port.h"
#include "observer_list.h"

#include <memory>
#include <string>

namespace wordlark {

// The state behind the settings window's shortcut row: the name shown, whether
// a key press is awaited, and the key monitor that catches that press.
// Observers of objectWillChange() are told before every assignment to
// shortcutName or isRecording; the value they read then is still the old one.
class ShortcutRecorderModel : public std::enable_shared_from_this<ShortcutRecorderModel> {
public:
    // shortcutName starts as the stored shortcut's name; not recording.
    static std::shared_ptr<ShortcutRecorderModel> create();
    ShortcutRecorderModel(const ShortcutRecorderModel&) = delete;
    ShortcutRecorderModel& operator=(const ShortcutRecorderModel&) = delete;

    // Ends any recording in progress, then waits for the next key press.
    void start();
    void stop();

    const std::string& shortcutName() const { return m_shortcutName; }
    bool isRecording() const { return m_isRecording; }
    // Whether the last key pressed while recording has no position a
    // shortcut can be stored with (Print, Pause, most media keys); the
    // recording goes on.
    bool lastKeyUnsupported() const { return m_lastKeyUnsupported; }
    ObserverList<>& objectWillChange() { return m_objectWillChange; }

private:
    ShortcutRecorderModel();
    // Whether the press goes on to the window.
    bool handleKeyDown(const KeyDownEvent& event);
    void setShortcutName(std::string name);
    void setRecording(bool recording);
    void setLastKeyUnsupported(bool unsupported);

    ObserverList<> m_objectWillChange;
    std::string m_shortcutName;
    bool m_isRecording = false;
    bool m_lastKeyUnsupported = false;
    Subscription m_monitor;
};

} // namespace wordlark
