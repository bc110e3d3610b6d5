// Under a headless mutter, how long after a panel-like window of ours hides
// the previous window has the keyboard again (its own focus-in stamp; mutter
// tells no client), from what delay after the hide a paste sent through
// mutter's remote desktop service lands in it, and whether one sent as soon
// as MutterWorkspace reports the window active lands, and when that report
// comes. The session runs an accessibility bus, as GNOME's does, unless told
// not to. Mutter refuses to run as root: run it as another user, e.g. through
// tests/support/run_as_test_user.sh BUILD SOURCE
// build/bench/wordlark_gnome_focus_settle [TRIES [TARGET [no-accessibility-bus]]]
// with TARGET qt (the default), qt-accessible, gtk or gtk4. With
// SETTLE_DEBUG set it describes each paste that did not land.

#include "accessibility_bus.h"
#include "mutter_remote_desktop.h"
#include "mutter_session.h"
#include "mutter_workspace.h"
#include "remote_desktop_keystroke.h"
#include "remote_desktop_test_keyboard.h"
#include "sway_session.h"
#include "wayland_target_window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace wordlark;
using namespace wordlark::test;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Waits with Qt's event loop turning, so that our own windows are served.
bool spin(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A frameless tool window like Wordlark's panel, which puts its text on the
// clipboard on Return: mutter takes a selection only from a client that just
// had an input event.
class PanelWidget final : public QWidget {
public:
    PanelWidget() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        resize(480, 60);
    }

    QString text;
    bool copied = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return) {
            QGuiApplication::clipboard()->setText(text);
            copied = true;
        }
    }
};

class Panel {
public:
    // Shows the panel, presses Return in it, and once the text is on the clipboard hides it.
    std::optional<Clock::time_point> copyAndHide(RemoteDesktopTestKeyboard& keyboard,
                                                 const QString& text)
    {
        if (!copy(keyboard, text))
            return std::nullopt;
        return hide();
    }

    // Shows the panel and presses Return in it; whether the text is on the clipboard.
    bool copy(RemoteDesktopTestKeyboard& keyboard, const QString& text)
    {
        m_widget.text = text;
        m_widget.copied = false;
        if (!showAndTakeKeyboard()) {
            std::printf("the panel did not get the keyboard\n");
            return false;
        }
        keyboard.press("Return");
        if (!spin([&] { return m_widget.copied; }, std::chrono::seconds(5))) {
            std::printf("the panel did not get the Return key\n");
            return false;
        }
        return true;
    }

    bool showAndTakeKeyboard()
    {
        m_widget.show();
        return spin([&] { return QGuiApplication::focusWindow() == m_widget.windowHandle(); },
                    std::chrono::seconds(5));
    }

    Clock::time_point hide()
    {
        const auto now = Clock::now();
        m_widget.hide();
        return now;
    }

private:
    PanelWidget m_widget;
};

void printFigures(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: n=%zu min %.1f ms, median %.1f ms, max %.1f ms\n", what, values.size(),
                values.front(), values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int tries = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string targetName = argc > 2 ? argv[2] : "qt";
    const bool withAccessibilityBus = !(argc > 3 && std::string(argv[3]) == "no-accessibility-bus");
    using Toolkit = WaylandTargetWindow::Toolkit;
    const std::vector<std::pair<std::string, Toolkit>> toolkits = {
        {"qt", Toolkit::qt},
        {"qt-accessible", Toolkit::qtAccessible},
        {"gtk", Toolkit::gtk},
        {"gtk4", Toolkit::gtk4}};
    const auto toolkit = std::find_if(toolkits.begin(), toolkits.end(),
                                      [&](const auto& entry) { return entry.first == targetName; });
    if (toolkit == toolkits.end()) {
        std::printf("no such target: %s\n", targetName.c_str());
        return 2;
    }
    MutterSession mutter;
    std::optional<AccessibilityBus> accessibilityBus;
    if (withAccessibilityBus)
        accessibilityBus.emplace();
    QApplication application(argc, argv);
    RemoteDesktopTestKeyboard seatKeyboard;
    WaylandTargetWindow target(mutter, toolkit->second, "wordlark.settle");
    std::printf("%s target, %s accessibility bus, %d tries each\n", toolkitName(toolkit->second),
                withAccessibilityBus ? "with an" : "no", tries);
    gnome::MutterRemoteDesktop desktop;
    gnome::RemoteDesktopKeystroke keystroke(desktop);
    gnome::MutterWorkspace workspace;
    Panel panel;
    if (!spin([&] { return desktop.isStarted(); }, std::chrono::seconds(5))) {
        std::printf("no remote desktop session: %s\n", desktop.problem().c_str());
        return 1;
    }

    std::vector<double> focusBack;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!panel.showAndTakeKeyboard() ||
            !spin([&] { return !target.hasKeyboard(); }, std::chrono::seconds(5))) {
            std::printf("the panel did not get the keyboard\n");
            return 1;
        }
        const auto hidden = panel.hide();
        if (!spin([&] { return target.hasKeyboard(); }, std::chrono::seconds(5))) {
            std::printf("the target did not get the keyboard back\n");
            return 1;
        }
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
            target.focusChanges().back().time - hidden.time_since_epoch());
        focusBack.push_back(milliseconds(since));
    }
    printFigures("hide -> previous window's focus-in", focusBack);

    // The panel's text, new each time, pasted at each delay after the hide,
    // with Qt's loop turning meanwhile.
    int serial = 0;
    for (const int delay : {0, 5, 10, 20, 30, 50, 75, 100, 150}) {
        int landed = 0;
        std::vector<double> arrival;
        for (int attempt = 0; attempt < tries; ++attempt) {
            // Built in steps: GCC 12 warns wrongly (-Wrestrict) about "<" + string
            // in optimised builds.
            std::string pasted = "<";
            pasted += std::to_string(++serial);
            pasted += '>';
            const std::string before = target.text();
            const auto hidden = panel.copyAndHide(seatKeyboard, QString::fromStdString(pasted));
            if (!hidden) {
                std::printf("after %d pastes\n", serial - 1);
                return 1;
            }
            spin([] { return false; }, std::chrono::milliseconds(delay));
            keystroke.sendPaste(PasteChord::controlV);
            if (spin([&] { return target.text() == before + pasted; },
                     std::chrono::milliseconds(400))) {
                ++landed;
                arrival.push_back(milliseconds(Clock::now() - *hidden));
            } else if (std::getenv("SETTLE_DEBUG")) {
                const auto changes = target.focusChanges();
                std::printf(
                    "  missed: target has keyboard %d, last change %s %.1f ms after the "
                    "hide, text ends \"%s\"\n",
                    target.hasKeyboard(), changes.back().gained ? "in" : "out",
                    milliseconds(changes.back().time - hidden->time_since_epoch()),
                    target.text().substr(before.size() > 8 ? before.size() - 8 : 0).c_str());
            }
        }
        std::printf("paste %3d ms after the hide: %d/%d landed", delay, landed, tries);
        if (!arrival.empty())
            std::printf(" (hide -> text seen, median %.1f ms)",
                        (std::sort(arrival.begin(), arrival.end()), arrival[arrival.size() / 2]));
        std::printf("\n");
    }

    // As Wordlark pastes: the previous window asked for while the panel
    // holds the keyboard, the paste sent at once when the workspace reports
    // it active.
    int landed = 0;
    std::vector<double> reported;
    for (int attempt = 0; attempt < tries; ++attempt) {
        std::string pasted = "<";
        pasted += std::to_string(++serial);
        pasted += '>';
        const std::string before = target.text();
        if (!panel.copy(seatKeyboard, QString::fromStdString(pasted)))
            return 1;
        std::optional<Clock::time_point> reportedAt;
        const Subscription subscription =
            workspace.activations().add([&](const TargetApplication&) {
                reportedAt = Clock::now();
                keystroke.sendPaste(PasteChord::controlV);
            });
        workspace.activate(gnome::MutterWorkspace::previousWindow());
        const auto hidden = panel.hide();
        if (!spin([&] { return reportedAt.has_value(); }, std::chrono::seconds(2))) {
            std::printf("no report after the hide\n");
            return 1;
        }
        reported.push_back(milliseconds(*reportedAt - hidden));
        if (spin([&] { return target.text() == before + pasted; }, std::chrono::milliseconds(400)))
            ++landed;
        else if (std::getenv("SETTLE_DEBUG"))
            std::printf("  missed after a report %.1f ms after the hide\n", reported.back());
    }
    printFigures("hide -> the workspace reports the window active", reported);
    std::printf("paste at that report: %d/%d landed\n", landed, tries);
    return 0;
}
