#pragma once

#include "input_source_port.h"
#include "subscription.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace wordlark::xkb {
class LatinLayouts;
}

namespace wordlark::input_method {

// Fcitx 5's input methods through its controller on the session bus. The
// sources are the input methods of the current group, in the group's order,
// named as Fcitx names them ("keyboard-us", "pinyin"); the current one is the
// method of the window Fcitx last saw focused. Keyboard layouts of Latin
// letters ("keyboard-<layout>[-<variant>]") are ASCII-capable, methods that
// compose (pinyin, mozc, hangul) are not. Nothing here waits for Fcitx.
class FcitxInputSource {
public:
    using Sources = InputSourcePort::Sources;
    using SourceId = InputSourcePort::SourceId;

    static constexpr const char* serviceName = "org.fcitx.Fcitx5";
    // Fcitx settles a newly focused window's method a moment after the
    // window has the keyboard, and a method set before that goes to the
    // window before: a switch waits this long after the read that preceded
    // it, which the panel starts when it gets the keyboard.
    static constexpr std::chrono::milliseconds settle{40};

    FcitxInputSource(QDBusConnection bus, xkb::LatinLayouts& layouts);

    // Asks without waiting; the sources come on a later turn of the event
    // loop, none when Fcitx does not answer within the bound.
    [[nodiscard]] Subscription read(std::function<void(const std::optional<Sources>&)> done);
    // Sent without waiting for the answer, in order, and not before the
    // settle since the last read. The method already in front is left alone:
    // under a shared input state Fcitx would hand the window another
    // window's state instead.
    void select(const SourceId& source);
    bool isAsciiCapable(const SourceId& source) const;

private:
    void sendSelections();

    QDBusConnection m_bus;
    xkb::LatinLayouts& m_layouts;
    // Replies that come after the object is gone are dropped with it.
    QObject m_calls;
    std::optional<SourceId> m_current;
    std::chrono::steady_clock::time_point m_readStarted;
    std::deque<SourceId> m_selections;
    QTimer m_settleTimer;
};

} // namespace wordlark::input_method
