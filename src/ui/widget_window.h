#pragma once

#include "app_window.h"

#include <QObject>
#include <QWidget>
#include <memory>

namespace wordlark {

// An AppWindow that is a top-level Qt widget, which it owns.
class WidgetWindow : public AppWindow {
public:
    explicit WidgetWindow(std::unique_ptr<QWidget> window);
    ~WidgetWindow() override;

    QWidget* window() const { return m_window.get(); }

    void centreOnPointerScreen() override;
    void bringToFront() override;
    void hide() override;
    std::uint64_t windowId() override;
    void setOnKeyboardChange(std::function<void()> onChange) override;

private:
    // Hears of the window's activation changes.
    class KeyboardWatch : public QObject {
    public:
        explicit KeyboardWatch(WidgetWindow& owner) : m_owner(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        WidgetWindow& m_owner;
    };

    std::unique_ptr<QWidget> m_window;
    KeyboardWatch m_keyboardWatch{*this};
    std::function<void()> m_onKeyboardChange;
};

} // namespace wordlark
