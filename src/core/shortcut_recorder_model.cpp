#include "shortcut_recorder_model.h"

#include "platform.h"
#include "shortcut_recorder.h"
#include "shortcut_store.h"

namespace wordlark {

namespace {
constexpr std::uint16_t escapeKeyCode = 53;
}

std::shared_ptr<ShortcutRecorderModel> ShortcutRecorderModel::create()
{
    return std::shared_ptr<ShortcutRecorderModel>(new ShortcutRecorderModel());
}

ShortcutRecorderModel::ShortcutRecorderModel() : m_shortcutName(ShortcutStore().shortcut().name) {}

void ShortcutRecorderModel::start()
{
    stop();
    setRecording(true);
    // The monitor may outlive the model: it then passes every press through.
    m_monitor = Platform::keyMonitor().addLocalMonitor(
        [weak = weak_from_this()](const KeyDownEvent& event) {
            const auto model = weak.lock();
            return model ? model->handleKeyDown(event) : true;
        });
}

void ShortcutRecorderModel::stop()
{
    setRecording(false);
    m_monitor.reset();
}

bool ShortcutRecorderModel::handleKeyDown(const KeyDownEvent& event)
{
    if (event.keyCode == escapeKeyCode) {
        stop();
        return false;
    }
    // A key without a position cannot be stored, whatever the modifiers.
    setLastKeyUnsupported(!event.keyCode);
    const auto shortcut = ShortcutRecorder().shortcut(event);
    if (!shortcut)
        return false; // not a shortcut: swallowed, still recording
    // The store's notification re-registers the hot key before the name shows.
    ShortcutStore().setShortcut(*shortcut);
    setShortcutName(shortcut->name);
    stop();
    return false;
}

void ShortcutRecorderModel::setShortcutName(std::string name)
{
    m_objectWillChange.notify();
    m_shortcutName = std::move(name);
}

void ShortcutRecorderModel::setRecording(bool recording)
{
    m_objectWillChange.notify();
    m_isRecording = recording;
    m_lastKeyUnsupported = false;
}

void ShortcutRecorderModel::setLastKeyUnsupported(bool unsupported)
{
    if (unsupported == m_lastKeyUnsupported)
        return;
    m_objectWillChange.notify();
    m_lastKeyUnsupported = unsupported;
}

} // namespace wordlark
