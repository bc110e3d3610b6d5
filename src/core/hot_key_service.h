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
    // C++ keyword) and logs the outcome when the desktop gives it, which may
    // be later (a desktop portal may ask the user first). A combination the
    // desktop refuses leaves no hot key active.
    void registerShortcut(const ShortcutOption& shortcut);

    // Why the last registration was refused; none while the hot key is active,
    // while the desktop has not answered, or before the first registration.
    const std::optional<HotKeyRefusal>& refusal() const { return m_refusal; }
    // The state as a sentence for the user while it is not plainly active:
    // waiting for the desktop's answer, refused ("Super + Alt + P is
    // unavailable: held by another program", or where the compositor makes
    // global keys, the line to bind it with), or moved by the user in the
    // desktop's own settings; none while the hot key is active as recorded.
    std::optional<std::string> problem() const;
    // Whether the last registration was granted (for the desktop's own
    // shortcut: it is bound, on this combination).
    bool isActive() const { return m_active; }
    // Whether the desktop has not answered the last registration yet.
    bool isWaiting() const { return m_waiting; }
    // The combination last registered (or refused).
    const ShortcutOption& shortcut() const { return m_shortcut; }

    // Where the desktop keeps the key as a shortcut of its own (GNOME): the
    // desktop's name. None elsewhere, or where a service holds the key.
    std::optional<std::string> desktopShortcutName() const;
    // Writes or removes the desktop's shortcut for the stored combination,
    // logs it and registers the combination again; done tells why not (none
    // when done), later.
    void setDesktopShortcutBound(bool bound, DesktopShortcutPort::Done done);
    // Registers again when the desktop's shortcut was added or removed
    // elsewhere (by hand in the desktop's settings, say) since the last time.
    void recheckDesktopShortcut();

    // Told after every registration, granted or refused.
    ObserverList<>& outcomeDidChange() { return m_outcomeDidChange; }

    std::function<void()> onPressed;

private:
    HotKeyService() = default;
    void handlePress();
    void handleOutcome(const HotKeyPort::Outcome& outcome);
    // The refusal as the log says it.
    std::string refusalReason() const;
    // The refusal's phrase followed by the desktop's own words, if any.
    std::string describedRefusal() const;

    Subscription m_registration;
    std::optional<HotKeyRefusal> m_refusal;
    std::string m_refusalDetail;
    bool m_active = false;
    bool m_waiting = false;
    // The key as the desktop shows it, when the user changed it there.
    std::string m_desktopTrigger;
    ShortcutOption m_shortcut;
    ObserverList<> m_outcomeDidChange;
};

} // namespace wordlark
