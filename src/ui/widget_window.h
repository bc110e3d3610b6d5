#pragma once

#include "app_window.h"

#include <QWidget>
#include <memory>

namespace wordlark {

// An AppWindow that is a top-level Qt widget, which it owns.
class WidgetWindow : public AppWindow {
public:
    explicit WidgetWindow(std::unique_ptr<QWidget> window);

    QWidget* window() const { return m_window.get(); }

    void centreOnPointerScreen() override;
    void bringToFront() override;
    void hide() override;

private:
    std::unique_ptr<QWidget> m_window;
};

} // namespace wordlark
