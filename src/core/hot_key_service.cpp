#include "hot_key_service.h"

#include "app_logger.h"
#include "main_queue_port.h"
#include "platform.h"

#include <string>

namespace wordlark {

std::shared_ptr<HotKeyService> HotKeyService::create()
{
    return std::shared_ptr<HotKeyService>(new HotKeyService());
}

void HotKeyService::registerShortcut(const ShortcutOption& shortcut)
{
    // The old combination goes first: the two are never active together.
    m_registration.reset();
    m_refusal.reset();
    m_active = false;
    m_shortcut = shortcut;
    auto result = Platform::hotKey().registerHotKey(shortcut.keyCode, shortcut.modifiers,
                                                    [weakSelf = weak_from_this()] {
                                                        if (const auto self = weakSelf.lock())
                                                            self->handlePress();
                                                    });
    if (auto* registration = std::get_if<Subscription>(&result)) {
        m_registration = std::move(*registration);
        m_active = true;
        AppLogger::shared().log("register shortcut: " + shortcut.name);
    } else {
        m_refusal = std::get<HotKeyRefusal>(result);
        AppLogger::shared().log("register shortcut failed: " + shortcut.name + " (" +
                                refusalReason() + ")");
    }
    m_outcomeDidChange.notify();
}

std::optional<std::string> HotKeyService::problem() const
{
    if (!m_refusal)
        return std::nullopt;
    if (*m_refusal == HotKeyRefusal::setInCompositor) {
        if (const auto line =
                Platform::hotKey().compositorBinding(m_shortcut.keyCode, m_shortcut.modifiers)) {
            if (const auto desktop = desktopShortcutName())
                return m_shortcut.name + " is not a " + *desktop + " shortcut yet: " + *line;
            return "Set in the compositor's config: " + *line;
        }
    }
    return m_shortcut.name + " is unavailable: " + std::string(describe(*m_refusal));
}

std::string HotKeyService::refusalReason() const
{
    // Where the desktop keeps the key as a shortcut Wordlark can write, the
    // way out is that shortcut, not the compositor's configuration.
    if (m_refusal == HotKeyRefusal::setInCompositor) {
        if (const auto desktop = desktopShortcutName())
            return "not a " + *desktop +
                   " shortcut yet: Add to " + *desktop +
                   " in the settings, or wordlark --bind-gnome-shortcut";
    }
    return m_refusal ? std::string(describe(*m_refusal)) : std::string();
}

std::optional<std::string> HotKeyService::desktopShortcutName() const
{
    const DesktopShortcutPort* shortcut = Platform::hotKey().desktopShortcut();
    if (shortcut == nullptr)
        return std::nullopt;
    return shortcut->desktopName();
}

std::optional<std::string> HotKeyService::setDesktopShortcutBound(bool bound)
{
    DesktopShortcutPort* shortcut = Platform::hotKey().desktopShortcut();
    if (shortcut == nullptr)
        return "the desktop keeps no shortcuts for programs";
    const std::string desktop = shortcut->desktopName();
    const auto failure =
        bound ? shortcut->bind(m_shortcut.keyCode, m_shortcut.modifiers) : shortcut->remove();
    if (failure) {
        AppLogger::shared().log((bound ? "write " : "remove ") + desktop +
                                " shortcut failed: " + *failure);
        return failure;
    }
    AppLogger::shared().log(bound ? desktop + " shortcut written: " + m_shortcut.name
                                  : desktop + " shortcut removed");
    registerShortcut(m_shortcut);
    return std::nullopt;
}

void HotKeyService::recheckDesktopShortcut()
{
    DesktopShortcutPort* shortcut = Platform::hotKey().desktopShortcut();
    if (shortcut != nullptr && shortcut->isBound() != m_active)
        registerShortcut(m_shortcut);
}

void HotKeyService::handlePress()
{
    // The task keeps the service alive until it has run; onPressed is read
    // only then, so it never runs inside the platform's event dispatch.
    Platform::mainQueue().post([service = shared_from_this()] {
        if (service->onPressed)
            service->onPressed();
    });
}

} // namespace wordlark
