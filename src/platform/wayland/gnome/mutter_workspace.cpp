#include "mutter_workspace.h"

#include "own_windows.h"

#include <QGuiApplication>
#include <QWindow>

namespace wordlark::gnome {

MutterWorkspace::MutterWorkspace(std::chrono::milliseconds settleTime, QDBusConnection sessionBus)
    : m_windowReports(std::move(sessionBus)),
      m_windowReportsSubscription(
          m_windowReports.activations().add([this] { windowReportedActive(); }))
{
    m_settle.setSingleShot(true);
    // A coarse timer may fire 5% early: the settle is a minimum.
    m_settle.setTimerType(Qt::PreciseTimer);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, &MutterWorkspace::report);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &MutterWorkspace::focusMoved);
}

TargetApplication MutterWorkspace::previousWindow()
{
    return {.windowId = wayland::firstForeignWindowId, .processId = 0, .windowClass = {}};
}

bool MutterWorkspace::isOpen(const TargetApplication& target)
{
    return target.windowId == wayland::firstForeignWindowId;
}

bool MutterWorkspace::activate(const TargetApplication& target)
{
    if (!isOpen(target))
        return false;
    m_pending = true;
    // Mutter gives the keyboard back on its own; asked again, the settle
    // counts from now.
    m_settle.stop();
    startSettleOnceReleased();
    return true;
}

void MutterWorkspace::focusMoved()
{
    // One of Wordlark's windows took the keyboard back: the settle starts
    // again once it lets go.
    if (QGuiApplication::focusWindow() != nullptr)
        m_settle.stop();
    startSettleOnceReleased();
}

void MutterWorkspace::startSettleOnceReleased()
{
    if (m_pending && QGuiApplication::focusWindow() == nullptr && !m_settle.isActive())
        m_settle.start();
}

void MutterWorkspace::windowReportedActive()
{
    // Only once asked for the previous window, and while no visible window of
    // Wordlark's holds the keyboard: a report of Wordlark's own (its
    // accessibility on) comes after Qt has seen that window take the
    // keyboard. Qt sees its hidden panel let the keyboard go only after a
    // round trip to mutter, and the other window's report may come first:
    // that window has the keyboard all the same. Whichever window reports,
    // mutter has given it the keyboard: the previous window as a rule, and
    // the one a paste would reach in any case.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (m_pending && (focus == nullptr || !focus->isVisible())) {
        m_settle.stop();
        report();
    }
}

void MutterWorkspace::report()
{
    m_pending = false;
    const TargetApplication target = previousWindow();
    m_activations.notify(target);
}

bool MutterWorkspace::holdsKeyboard(std::uint64_t windowId)
{
    return wayland::qtWindowHoldsKeyboard(windowId);
}

} // namespace wordlark::gnome
