#pragma once

#include "hot_key_port.h"
#include "observer_list.h"
#include "shortcut_option.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wordlark {

// Turns the stored shortcut into a system-wide hot key. Each press runs
// onPressed once, on the main thread, from a task of its own on a later turn
// of the event loop. At most one hot key is registered at any time.
class HotKeyService : public std::enable_shared_from_this<HotKeyService> {
public:
    static std::shared_ptr<HotKeyService> create();
    HotKeyService(const HotKeyService&) = delete;
    HotKeyService& operator=(const HotKeyService&) = delete;

    // Replaces any earlier registration (register(shortcut:); "register" is a
    // C++ keyword) and logs the outcome. A combination the desktop refuses
    // leaves no hot key active.
    void registerShortcut(const ShortcutOption& shortcut);

    // Why the last registration was refused; none while the hot key is active
    // or before the first registration.
    const std::optional<HotKeyRefusal>& refusal() const { return m_refusal; }
    // The refusal as a sentence for the user ("Super + Alt + P is unavailable:
    // held by another program", or where the compositor makes global keys,
    // the line to bind it with); none while the hot key is active.
    std::optional<std::string> problem() const;
    // Whether the last registration was granted (for the desktop's own
    // shortcut: it is bound, on this combination).
    bool isActive() const { return m_active; }
    // The combination last registered (or refused).
    const ShortcutOption& shortcut() const { return m_shortcut; }

    // Where the desktop keeps the key as a shortcut of its own (GNOME): the
    // desktop's name. None elsewhere, or where a service holds the key.
    std::optional<std::string> desktopShortcutName() const;
    // Writes or removes the desktop's shortcut for the stored combination,
    // logs it and registers the combination again. Why not; none when done.
    std::optional<std::string> setDesktopShortcutBound(bool bound);
    // Registers again when the desktop's shortcut was added or removed
    // elsewhere (by hand in the desktop's settings, say) since the last time.
    void recheckDesktopShortcut();

    // Told after every registration, granted or refused.
    ObserverList<>& outcomeDidChange() { return m_outcomeDidChange; }

    std::function<void()> onPressed;

private:
    HotKeyService() = default;
    void handlePress();
    // The refusal as the log says it.
    std::string refusalReason() const;

    Subscription m_registration;
    std::optional<HotKeyRefusal> m_refusal;
    bool m_active = false;
    ShortcutOption m_shortcut;
    ObserverList<> m_outcomeDidChange;
};

} // namespace wordlark
