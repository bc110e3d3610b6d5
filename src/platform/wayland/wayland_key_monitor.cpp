/*
 * Turns Qt key presses into KeyDownEvents and offers them to the registered handlers ahead of the
 * widgets. The constructor puts the monitor on the application as an event filter; eventFilter
 * then has describe build the event and passes it to m_monitors, whose answer tells Qt whether to
 * stop delivery. Modifiers come from Qt, while the key's code and text come from the US keymap by
 * scan code, so the user's layout does not change them.
 */
#include "wayland_key_monitor.h"

#include "virtual_key_table.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::wayland {

namespace {

// Keys that describe refuses, so that pressing Shift or Caps Lock by itself never reaches a
// handler.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Alt becomes option and Meta becomes command, so Ctrl+Alt gives control | option. Other Qt
// modifiers, such as the keypad's, are dropped.
std::uint32_t flagsOf(Qt::KeyboardModifiers modifiers)
{
    std::uint32_t flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= ModifierFlag::shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= ModifierFlag::control;
    if (modifiers.testFlag(Qt::AltModifier))
        flags |= ModifierFlag::option;
    if (modifiers.testFlag(Qt::MetaModifier))
        flags |= ModifierFlag::command;
    return flags;
}

} // namespace

WaylandKeyMonitor::WaylandKeyMonitor() : m_keymap(xkb::LayoutKeymap::compile("us"))
{
    QCoreApplication::instance()->installEventFilter(this);
}

WaylandKeyMonitor::~WaylandKeyMonitor()
{
    // instance() is null once the application is gone, and then there is no filter left to remove.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

Subscription WaylandKeyMonitor::addLocalMonitor(Handler handler)
{
    // The result is inverted: a handler's false, which takes the press, becomes true, the value
    // with which an event filter stops delivery.
    return m_monitors.add(
        [handler = std::move(handler)](const KeyDownEvent& event) { return !handler(event); });
}

bool WaylandKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The window gets the press first and hands it to its widgets, which the
    // application's filter would see again.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || m_monitors.empty())
        return false;
    const auto description = describe(static_cast<const QKeyEvent&>(*event));
    return description && m_monitors.dispatch(*description);
}

std::optional<KeyDownEvent> WaylandKeyMonitor::describe(const QKeyEvent& press) const
{
    // Without a compiled keymap nothing is described, and presses go on to the widgets untouched.
    if (isModifierKey(press.key()) || !m_keymap)
        return std::nullopt;
    KeyDownEvent description;
    description.modifierFlags = flagsOf(press.modifiers());
    const char* name = xkb_keymap_key_get_name(m_keymap->keymap(), press.nativeScanCode());
    // A scan code the keymap has no name for leaves keyCode at its initial value; the event is
    // still reported.
    if (name != nullptr)
        description.keyCode = VirtualKeyTable::virtualKeyCode(name);
    description.charactersIgnoringModifiers = m_keymap->levelOneText(press.nativeScanCode());
    return description;
}

} // namespace wordlark::wayland
