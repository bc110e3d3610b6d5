#pragma once

#include "input_source_port.h"

#include <QDBusConnection>
#include <QObject>

namespace wordlark::xkb {
class LatinLayouts;
}

namespace wordlark::input_method {

// Fcitx 5's input methods through its controller on the session bus. The
// sources are the input methods of the current group, in the group's order,
// named as Fcitx names them ("keyboard-us", "pinyin"); the current one is the
// method of the window Fcitx last saw focused. Keyboard layouts of Latin
// letters ("keyboard-<layout>[-<variant>]") are ASCII-capable, methods that
// compose (pinyin, mozc, hangul) are not.
class FcitxInputSource final : public InputSourcePort {
public:
    static constexpr const char* serviceName = "org.fcitx.Fcitx5";

    FcitxInputSource(QDBusConnection bus, xkb::LatinLayouts& layouts);

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override;
    bool isAsciiCapable(const SourceId& source) override;
    bool isSelectCapable(const SourceId& source) override;
    // Asks a moment later and without waiting: the panel does not wait for
    // the switch, and Fcitx settles a newly focused window's method only
    // after it hears of the focus (a method set before that goes to the
    // window before). The method already in front is left alone.
    void select(const SourceId& source) override;

private:
    // Ends the selections still to be asked for with the object.
    QObject m_pendingSelections;
    QDBusConnection m_bus;
    xkb::LatinLayouts& m_layouts;
};

} // namespace wordlark::input_method
