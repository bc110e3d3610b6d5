#pragma once

#include "own_windows.h"
#include "workspace_port.h"

#include <QMetaObject>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace wordlark::wayland {

class WaylandDisplay;

// The windows of every program, as a wlroots compositor reports them through
// foreign-toplevel management: which one is activated, activation of one, and
// a report each time one becomes activated. The protocol names no process,
// so a target is a window (a number Wordlark gives each one, never reused) and
// its app_id is the window class.
class WaylandWorkspace final : public WorkspacePort {
public:
    explicit WaylandWorkspace(WaylandDisplay& display);
    ~WaylandWorkspace() override;

    std::optional<TargetApplication> frontmostApplication() override;
    bool isActive(const TargetApplication& target) override;
    bool isOpen(const TargetApplication& target) override;
    bool activate(const TargetApplication& target) override;
    ObserverList<const TargetApplication&>& activations() override { return m_activations; }
    bool reportsActivations() override;
    bool holdsKeyboard(std::uint64_t windowId) override;

    // One window as the compositor reports it (what its listeners fill in).
    struct Toplevel;

private:
    void addToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void toplevelDone(Toplevel& toplevel);
    void removeToplevel(Toplevel& toplevel);
    // Sends the activation asked for once none of Wordlark's windows holds
    // the keyboard any more.
    void sendPendingActivation();
    Toplevel* find(std::uint64_t windowId);
    static TargetApplication applicationOf(const Toplevel& toplevel);

    WaylandDisplay& m_display;
    std::map<std::uint64_t, std::unique_ptr<Toplevel>> m_toplevels;
    std::uint64_t m_nextId = firstForeignWindowId;
    std::optional<std::uint64_t> m_activeId;
    // The window to activate once Wordlark's windows have let the keyboard go.
    std::optional<std::uint64_t> m_pendingActivation;
    ObserverList<const TargetApplication&> m_activations;
    QMetaObject::Connection m_focusChanges;
};

} // namespace wordlark::wayland
