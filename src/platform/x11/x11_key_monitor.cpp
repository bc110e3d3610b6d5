/*
 * Turns raw key presses from the display's event subscription into KeyDownEvent values and hands
 * them to the chain of monitors. The result of handleEvent() is the chain's own answer, and false
 * for everything that never reaches it.
 */
#include "x11_key_monitor.h"

#include "virtual_key_map.h"
#include "x11_display.h"

namespace wordlark::x11 {

namespace {

constexpr std::uint8_t sentEventBit = 0x80;

// Core key events carry the XKB group in state bits 13 and 14.
std::uint32_t groupOf(std::uint16_t state)
{
    // For example, state 0x2001 (Shift in the second group) gives 1; the mask drops bit 15.
    return (state >> 13) & 0x3;
}

} // namespace

X11KeyMonitor::X11KeyMonitor(X11Display& display)
    : m_display(display),
      m_events(display.subscribeEvents(
          [this](const xcb_generic_event_t& event) { return handleEvent(event); }))
{
}

Subscription X11KeyMonitor::addLocalMonitor(Handler handler)
{
    return m_monitors.add(
        [handler = std::move(handler)](const KeyDownEvent& event) { return !handler(event); });
}

bool X11KeyMonitor::handleEvent(const xcb_generic_event_t& event)
{
    // The mask makes a press sent by another client with SendEvent count like one from the
    // keyboard.
    if (m_monitors.empty() || (event.response_type & ~sentEventBit) != XCB_KEY_PRESS)
        return false;
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (press.event == m_display.root())
        return false; // a hot key, not a press in one of our windows
    const auto description = describe(press);
    return description && m_monitors.dispatch(*description);
}

std::optional<KeyDownEvent> X11KeyMonitor::describe(const xcb_key_press_event_t& press)
{
    const auto& mapping = m_display.modifierMapping();
    if (!mapping)
        return std::nullopt;
    const VirtualKeyMap keys(m_display.keymap());
    const std::uint32_t group = groupOf(press.state);
    // Either test is enough to drop the press: the key's place in the modifier mapping, or its
    // keysym in the group the press was made in.
    if (mapping->isModifierKey(press.detail) || keys.isModifierKeysym(press.detail, group))
        return std::nullopt;
    KeyDownEvent description;
    description.keyCode = keys.virtualKeyCode(press.detail);
    description.modifierFlags = mapping->eventFlags(press.state);
    description.charactersIgnoringModifiers = keys.levelOneText(press.detail, group);
    return description;
}

} // namespace wordlark::x11
