/*
 * Turns the keyboard groups of the display's X11Keymap into source ids and back. idOf() builds an
 * id and groupOf() resolves one against the keymap as it stands at that call, so nothing is
 * remembered here between calls. Only select() sends a request of its own; the other methods work
 * through the keymap object.
 */
#include "x11_input_source.h"

#include "latin_letters.h"
#include "x11_display.h"
#include "xcb_reply.h"

#include <charconv>
#include <string>

// xcb/xkb.h names a struct member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace wordlark::x11 {

X11InputSource::X11InputSource(X11Display& display) : m_display(display) {}

std::optional<InputSourcePort::SourceId> X11InputSource::currentSource()
{
    const auto group = m_display.keymap().lockedGroup();
    return group ? std::optional<SourceId>(idOf(*group)) : std::nullopt;
}

std::vector<InputSourcePort::SourceId> X11InputSource::enabledSources()
{
    std::vector<SourceId> sources;
    const std::uint32_t count = m_display.keymap().groupCount();
    for (std::uint32_t group = 0; group < count; ++group)
        sources.push_back(idOf(group));
    return sources;
}

bool X11InputSource::isAsciiCapable(const SourceId& source)
{
    const auto group = groupOf(source);
    if (!group)
        return false;
    X11Keymap& keymap = m_display.keymap();
    // A key name the keymap lacks is answered with 0, the value of XKB_KEY_NoSymbol, so it looks
    // the same as a key without a symbol in this group.
    return typesLatinLetters([&](std::string_view name) -> std::uint32_t {
        const auto key = keymap.keycode(name);
        return key ? keymap.levelOneKeysym(*key, *group) : 0;
    });
}

bool X11InputSource::isSelectCapable(const SourceId& source)
{
    return groupOf(source).has_value();
}

void X11InputSource::select(const SourceId& source)
{
    const auto group = groupOf(source);
    if (!group)
        return;
    // The status is not examined: a refused lock leaves the keyboard as it was.
    xcb_connection_t* connection = m_display.connection();
    // The zero modifier and latch arguments leave those as they are; only the group lock changes.
    // Waiting for the check means the server has handled the lock when this returns.
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_xkb_latch_lock_state_checked(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                     static_cast<std::uint8_t>(*group), 0, 0, 0)));
}

std::optional<std::uint32_t> X11InputSource::groupOf(const SourceId& source)
{
    const std::size_t colon = source.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    std::uint32_t group = 0;
    const auto [end, problem] = std::from_chars(source.data(), source.data() + colon, group);
    // The number must fill everything before the first colon: "1x:" stops at the x and is refused,
    // as is a value too large for 32 bits.
    if (problem != std::errc() || end != source.data() + colon)
        return std::nullopt;
    X11Keymap& keymap = m_display.keymap();
    // The range is tested first because groupName() is empty for a group out of range: "7:" would
    // otherwise match in a keymap of two groups.
    if (group >= keymap.groupCount() || keymap.groupName(group) != source.substr(colon + 1))
        return std::nullopt;
    return group;
}

InputSourcePort::SourceId X11InputSource::idOf(std::uint32_t group)
{
    return std::to_string(group) + ":" + m_display.keymap().groupName(group);
}

} // namespace wordlark::x11
