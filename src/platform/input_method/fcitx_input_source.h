#pragma once

#include "input_source_port.h"
#include "subscription.h"

#include <QDBusConnection>
#include <QObject>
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

    FcitxInputSource(QDBusConnection bus, xkb::LatinLayouts& layouts);

    // Asks without waiting; the sources come on a later turn of the event
    // loop, none when Fcitx does not answer within the bound.
    [[nodiscard]] Subscription read(std::function<void(const std::optional<Sources>&)> done);
    // Sent without waiting for the answer. The method already in front is
    // left alone: under a shared input state Fcitx would hand the window
    // another window's state instead. A switch follows the read that the
    // panel starts when it gets the keyboard, whose answer comes after Fcitx
    // has settled the panel's own method: no further wait is needed.
    void select(const SourceId& source);
    bool isAsciiCapable(const SourceId& source) const;

private:
    QDBusConnection m_bus;
    xkb::LatinLayouts& m_layouts;
    // Replies that come after the object is gone are dropped with it.
    QObject m_calls;
    // As last read or selected.
    std::optional<SourceId> m_current;
};

} // namespace wordlark::input_method
