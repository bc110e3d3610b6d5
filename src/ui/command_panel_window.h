#pragma once

#include "widget_window.h"

namespace wordlark {

class CommandPanelModel;
class CommandPanelView;

// The command panel's floating window: frameless, always on top, no taskbar
// entry, 520 x 120 with a one-pixel frame, the panel's view inside it.
class CommandPanelWindow final : public WidgetWindow {
public:
    explicit CommandPanelWindow(CommandPanelModel& model);

    CommandPanelView& view() const { return *m_view; }

private:
    CommandPanelView* m_view;
};

} // namespace wordlark
