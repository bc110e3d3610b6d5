#pragma once

#include "hot_key_port.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wordlark::gnome {

// The running GNOME Shell's major version (48 for "48.2"), read from its
// ShellVersion on the session bus without waiting and handed over on a later
// turn of the event loop; none under a bare mutter, or when the shell gives
// no answer within a short bound. Nothing once the context is gone.
void readGnomeShellMajorVersion(const QDBusConnection& bus, QObject* context,
                                std::function<void(std::optional<int>)> done);

// GNOME's own desktop portal serves global shortcuts from GNOME 48 on. An
// older one's portal may hand them to another desktop's backend installed
// beside it (KDE's, say), whose keys never arrive under GNOME.
bool portalShortcutsAreGnomes(std::optional<int> shellMajorVersion);

// GNOME's hot key as the shell's version decides it: the portal's global
// shortcuts first where they are GNOME's (from 48 on), else GNOME's custom
// shortcut. The version is asked once, without waiting; registrations made
// meanwhile go on once it is known.
class GnomeShellHotKey final : public HotKeyPort {
public:
    // Both ports outlive this object.
    GnomeShellHotKey(QDBusConnection bus, HotKeyPort& portalFirst, HotKeyPort& customShortcut);

    Subscription registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::function<void()> onPressed, OutcomeHandler onOutcome) override;
    // Until the version is known, GNOME's own way.
    std::optional<std::string> compositorBinding(std::uint32_t keyCode,
                                                 std::uint32_t modifiers) override;
    DesktopShortcutPort* desktopShortcut() override;

private:
    struct Waiting {
        std::function<Subscription(HotKeyPort&)> start;
        Subscription started;
    };

    HotKeyPort& chosenOrCustom() const { return m_chosen ? *m_chosen : m_customShortcut; }

    HotKeyPort& m_portalFirst;
    HotKeyPort& m_customShortcut;
    HotKeyPort* m_chosen = nullptr;
    std::vector<std::weak_ptr<Waiting>> m_waiting;
    QObject m_calls;
};

} // namespace wordlark::gnome
