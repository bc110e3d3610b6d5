#pragma once

#include <QDBusConnection>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::wayland {

// KWin's keyboard layouts over D-Bus (org.kde.keyboard, /Layouts). Every call
// waits briefly: a KWin that does not answer in time gives no answer.
class KdeKeyboardLayouts {
public:
    static constexpr const char* serviceName = "org.kde.keyboard";

    struct Layout {
        std::string name; // XKB's ("us", "fr")
        std::string variant;
    };

    explicit KdeKeyboardLayouts(QDBusConnection bus);

    // KWin's layouts in its order.
    std::optional<std::vector<Layout>> layouts();
    // The position of the active one.
    std::optional<std::uint32_t> activeLayout();
    // Waited for, briefly, so that the layout is in place for the next key.
    void setActiveLayout(std::uint32_t index);

private:
    QDBusConnection m_bus;
};

} // namespace wordlark::wayland
