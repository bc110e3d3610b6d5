#include "fallback_hot_key.h"

namespace wordlark::wayland {

FallbackHotKey::FallbackHotKey(HotKeyPort& preferred, HotKeyPort& fallback)
    : m_preferred(preferred), m_fallback(fallback), m_answering(&preferred)
{
}

HotKeyPort::Result FallbackHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                  std::function<void()> onPressed)
{
    Result result = m_preferred.registerHotKey(keyCode, modifiers, onPressed);
    const auto* refusal = std::get_if<HotKeyRefusal>(&result);
    // A service that declined the key has spoken for the desktop.
    if (refusal == nullptr || *refusal != HotKeyRefusal::noShortcutService) {
        m_answering = &m_preferred;
        return result;
    }
    m_answering = &m_fallback;
    return m_fallback.registerHotKey(keyCode, modifiers, std::move(onPressed));
}

std::optional<std::string> FallbackHotKey::compositorBinding(std::uint32_t keyCode,
                                                             std::uint32_t modifiers)
{
    return m_answering->compositorBinding(keyCode, modifiers);
}

DesktopShortcutPort* FallbackHotKey::desktopShortcut()
{
    return m_answering->desktopShortcut();
}

} // namespace wordlark::wayland
