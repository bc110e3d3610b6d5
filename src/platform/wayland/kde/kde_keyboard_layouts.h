#pragma once

#include "subscription.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {

// KWin's keyboard layouts (org.kde.keyboard, /Layouts), kept as KWin last
// told them: asked without waiting when this object starts and whenever KWin's
// layouts service appears, then followed through KWin's signals (the active
// layout from layoutChanged, the list asked again on layoutListChanged).
// Reading never asks KWin, and a switch is sent without waiting. KWin offers
// the service only while it has two layouts or more; without it there are no
// layouts here. Signals are taken from the service's owner only. Everything
// runs on the main thread.
class KdeKeyboardLayouts final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.kde.keyboard";

    struct Layout {
        std::string name; // XKB's ("us", "fr")
        std::string variant;

        bool operator==(const Layout&) const = default;
    };

    explicit KdeKeyboardLayouts(QDBusConnection bus);
    ~KdeKeyboardLayouts() override;

    // KWin's layouts in its order; none before KWin has answered, or while it
    // offers no layouts service.
    const std::optional<std::vector<Layout>>& layouts() const { return m_layouts; }
    // The position of the active one; the one asked for from the moment a
    // switch is sent.
    std::optional<std::uint32_t> activeLayout() const { return m_active; }
    // Sent without waiting; one KWin refuses leaves the keyboard as it was,
    // and the active layout is asked again.
    void setActiveLayout(std::uint32_t index);
    // Calls back once KWin has handled every switch sent so far (or they went
    // unanswered for a second): keys sent afterwards on another connection
    // are typed with the layout switched to. Inside the call when no switch
    // is under way; nothing once the subscription has ended.
    Subscription whenSwitched(std::function<void()> done);

private:
    Q_SLOT void layoutChanged(uint index, const QDBusMessage& message);
    Q_SLOT void layoutListChanged(const QDBusMessage& message);
    void serviceOwnerChanged(const QString& newOwner);
    // Asks for the list and the active layout.
    void fetch();
    void fetchActive();
    // Sends a call and hands its reply (or error) to the handler later, on
    // the main thread; nothing once this object is gone.
    void ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> handler);
    // A reply or signal from the service's owner; the first reply names it.
    bool fromOwner(const QDBusMessage& message);
    void switchHandled();

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    // KWin's unique bus name while it owns the service, empty while nobody
    // does; none before the bus or KWin has told.
    std::optional<QString> m_owner;
    std::optional<std::vector<Layout>> m_layouts;
    std::optional<std::uint32_t> m_active;
    int m_switchesUnderWay = 0;
    std::map<std::uint64_t, std::function<void()>> m_waitingForSwitches;
    std::uint64_t m_nextWaiter = 0;
};

} // namespace wordlark::wayland
