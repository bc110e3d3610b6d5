#include "wayland_workspace.h"

#include "wayland_display.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <span>
#include <utility>
#include <wayland-client.h>

namespace wordlark::wayland {

struct WaylandWorkspace::Toplevel {
    WaylandWorkspace* workspace = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<zwlr_foreign_toplevel_handle_v1, void (*)(zwlr_foreign_toplevel_handle_v1*)>
        handle{nullptr, zwlr_foreign_toplevel_handle_v1_destroy};
    std::string appId;
    // The state as of the last "done": changes arrive in pieces and count
    // only once the compositor says they are complete.
    bool activated = false;
    bool pendingActivated = false;
};

namespace {

bool statesHoldActivated(wl_array* states)
{
    const std::span<const std::uint32_t> values(static_cast<const std::uint32_t*>(states->data),
                                                states->size / sizeof(std::uint32_t));
    for (const std::uint32_t state : values)
        if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            return true;
    return false;
}

WaylandWorkspace::Toplevel& toplevelOf(void* data)
{
    return *static_cast<WaylandWorkspace::Toplevel*>(data);
}

} // namespace

WaylandWorkspace::WaylandWorkspace(WaylandDisplay& display) : m_display(display)
{
    static const zwlr_foreign_toplevel_manager_v1_listener managerListener = {
        .toplevel =
            [](void* data, zwlr_foreign_toplevel_manager_v1*,
               zwlr_foreign_toplevel_handle_v1* handle) {
                static_cast<WaylandWorkspace*>(data)->addToplevel(handle);
            },
        .finished = [](void*, zwlr_foreign_toplevel_manager_v1*) {},
    };
    if (zwlr_foreign_toplevel_manager_v1* manager = display.toplevelManager()) {
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &managerListener, this);
        // The windows open now, with their states, before anyone asks.
        display.roundtrip();
    }
    if (qGuiApp != nullptr)
        m_focusChanges = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged,
                                          [this] { sendPendingActivation(); });
}

WaylandWorkspace::~WaylandWorkspace()
{
    QObject::disconnect(m_focusChanges);
}

void WaylandWorkspace::addToplevel(zwlr_foreign_toplevel_handle_v1* handle)
{
    static const zwlr_foreign_toplevel_handle_v1_listener handleListener = {
        .title = [](void*, zwlr_foreign_toplevel_handle_v1*, const char*) {},
        .app_id = [](void* data, zwlr_foreign_toplevel_handle_v1*,
                     const char* appId) { toplevelOf(data).appId = appId; },
        .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        .state =
            [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
                toplevelOf(data).pendingActivated = statesHoldActivated(states);
            },
        .done =
            [](void* data, zwlr_foreign_toplevel_handle_v1*) {
                Toplevel& toplevel = toplevelOf(data);
                toplevel.workspace->toplevelDone(toplevel);
            },
        .closed =
            [](void* data, zwlr_foreign_toplevel_handle_v1*) {
                Toplevel& toplevel = toplevelOf(data);
                toplevel.workspace->removeToplevel(toplevel);
            },
        .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
    };
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->workspace = this;
    toplevel->id = m_nextId++;
    toplevel->handle.reset(handle);
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, toplevel.get());
    m_toplevels.emplace(toplevel->id, std::move(toplevel));
}

void WaylandWorkspace::toplevelDone(Toplevel& toplevel)
{
    const bool becameActive = toplevel.pendingActivated && !toplevel.activated;
    toplevel.activated = toplevel.pendingActivated;
    if (toplevel.activated)
        m_activeId = toplevel.id;
    else if (m_activeId == toplevel.id)
        m_activeId.reset();
    if (becameActive && m_pendingActivation == toplevel.id)
        m_pendingActivation.reset();
    if (becameActive)
        m_activations.notify(applicationOf(toplevel));
}

void WaylandWorkspace::removeToplevel(Toplevel& toplevel)
{
    if (m_activeId == toplevel.id)
        m_activeId.reset();
    m_toplevels.erase(toplevel.id);
}

WaylandWorkspace::Toplevel* WaylandWorkspace::find(std::uint64_t windowId)
{
    const auto found = m_toplevels.find(windowId);
    return found == m_toplevels.end() ? nullptr : found->second.get();
}

TargetApplication WaylandWorkspace::applicationOf(const Toplevel& toplevel)
{
    return {.windowId = toplevel.id,
            .processId = 0,
            .windowClass =
                toplevel.appId.empty() ? std::nullopt : std::optional<std::string>(toplevel.appId)};
}

std::optional<TargetApplication> WaylandWorkspace::frontmostApplication()
{
    const Toplevel* active = m_activeId ? find(*m_activeId) : nullptr;
    if (active == nullptr)
        return std::nullopt;
    return applicationOf(*active);
}

bool WaylandWorkspace::isActive(const TargetApplication& target)
{
    return m_activeId == target.windowId;
}

bool WaylandWorkspace::isOpen(const TargetApplication& target)
{
    return find(target.windowId) != nullptr;
}

bool WaylandWorkspace::activate(const TargetApplication& target)
{
    if (find(target.windowId) == nullptr || m_display.seat() == nullptr)
        return false;
    // Qt sends what its windows did last, the clipboard's new owner among
    // it, only when its event loop next waits, and the compositor may handle
    // this connection's requests first: a target given the keyboard before
    // the compositor had the new clipboard pasted the old one (foot under
    // sway, 3 pastes in 20 on a loaded machine, WAYLAND_DEBUG). Qt sees its
    // windows let the keyboard go only once the compositor has handled what
    // Qt sent before the panel went; the compositor gives the keyboard back
    // itself as a rule, and then nothing needs asking.
    m_pendingActivation = target.windowId;
    sendPendingActivation();
    return true;
}

void WaylandWorkspace::sendPendingActivation()
{
    if (!m_pendingActivation || QGuiApplication::focusWindow() != nullptr)
        return;
    const Toplevel* toplevel = find(*std::exchange(m_pendingActivation, std::nullopt));
    if (toplevel == nullptr)
        return;
    zwlr_foreign_toplevel_handle_v1_activate(toplevel->handle.get(), m_display.seat());
    m_display.flush();
}

bool WaylandWorkspace::reportsActivations()
{
    return m_display.toplevelManager() != nullptr;
}

bool WaylandWorkspace::holdsKeyboard(std::uint64_t windowId)
{
    return qtWindowHoldsKeyboard(windowId);
}

} // namespace wordlark::wayland
