#pragma once

#include "wayland_globals.h"

#include <QSocketNotifier>
#include <cstdint>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct org_kde_kwin_fake_input;

namespace wordlark::wayland {

// Wordlark's own connection to the compositor, beside Qt's: Qt neither binds
// nor exposes the protocols the ports need (the windows of other programs, a
// virtual keyboard). Its events are read in Qt's event loop, so every handler
// runs on the main thread.
class WaylandDisplay {
public:
    // Connects to WAYLAND_DISPLAY and learns what the compositor offers; none
    // when there is no compositor to talk to. Needs no QCoreApplication.
    static std::unique_ptr<WaylandDisplay> connect();
    // Reads the compositor's events from now on, in the event loop of the
    // QCoreApplication, which must exist.
    void startReading();
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    wl_display* display() const { return m_display.get(); }
    // The first seat; null when the compositor announced none.
    wl_seat* seat() const { return m_seat.get(); }
    // Null when the compositor does not offer the protocol.
    zwlr_foreign_toplevel_manager_v1* toplevelManager() const { return m_toplevelManager.get(); }
    zwp_virtual_keyboard_manager_v1* virtualKeyboardManager() const
    {
        return m_virtualKeyboardManager.get();
    }

    // The clipboard for a program without the keyboard (sway, KWin).
    zwlr_data_control_manager_v1* dataControlManager() const { return m_dataControlManager.get(); }

    // KWin offers fake input only to programs that an installed launcher
    // entry names and grants it (X-KDE-Wayland-Interfaces).
    org_kde_kwin_fake_input* fakeInput() const { return m_fakeInput.get(); }

    // Every global the compositor announced, with its version: what the
    // back-ends tell the compositor by.
    const WaylandGlobals& globals() const { return m_globals; }

    // Sends what the ports asked for; call after each request that matters now.
    void flush();
    // Sends everything and waits until the compositor has handled it and sent
    // its answers, which are dispatched before this returns. False when the
    // connection is broken.
    bool roundtrip();

private:
    WaylandDisplay(wl_display* display);
    void bindGlobal(wl_registry* registry, std::uint32_t name, const std::string& interface,
                    std::uint32_t version);
    void readEvents();
    void reportBrokenConnection();

    struct DisplayDeleter {
        void operator()(wl_display* display) const;
    };
    struct RegistryDeleter {
        void operator()(wl_registry* registry) const;
    };
    struct SeatDeleter {
        void operator()(wl_seat* seat) const;
    };
    struct ToplevelManagerDeleter {
        void operator()(zwlr_foreign_toplevel_manager_v1* manager) const;
    };
    struct VirtualKeyboardManagerDeleter {
        void operator()(zwp_virtual_keyboard_manager_v1* manager) const;
    };
    struct DataControlManagerDeleter {
        void operator()(zwlr_data_control_manager_v1* manager) const;
    };
    struct FakeInputDeleter {
        void operator()(org_kde_kwin_fake_input* fakeInput) const;
    };

    // Declared first, destroyed last: every proxy goes before the connection.
    std::unique_ptr<wl_display, DisplayDeleter> m_display;
    std::unique_ptr<wl_registry, RegistryDeleter> m_registry;
    std::unique_ptr<wl_seat, SeatDeleter> m_seat;
    std::unique_ptr<zwlr_foreign_toplevel_manager_v1, ToplevelManagerDeleter> m_toplevelManager;
    std::unique_ptr<zwp_virtual_keyboard_manager_v1, VirtualKeyboardManagerDeleter>
        m_virtualKeyboardManager;
    std::unique_ptr<zwlr_data_control_manager_v1, DataControlManagerDeleter> m_dataControlManager;
    std::unique_ptr<org_kde_kwin_fake_input, FakeInputDeleter> m_fakeInput;
    std::unique_ptr<QSocketNotifier> m_notifier;
    WaylandGlobals m_globals;
    bool m_broken = false;
};

} // namespace wordlark::wayland
