#pragma once

#include "widget_window.h"

namespace wordlark {

class CommandPanelModel;
class CommandPanelView;

// The command panel's floating window: frameless, always on top, no taskbar
// entry, 520 x 120, with the panel's view as its content.
class CommandPanelWindow final : public WidgetWindow {
public:
    explicit CommandPanelWindow(CommandPanelModel& model);

    CommandPanelView& view() const { return *m_view; }

private:
    CommandPanelView* m_view;
};

} // namespace wordlark
