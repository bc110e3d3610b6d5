#include "paste_service.h"

#include "keystroke_port.h"
#include "platform.h"
#include "workspace_port.h"

namespace wordlark {

std::shared_ptr<PasteService> PasteService::create()
{
    return std::shared_ptr<PasteService>(new PasteService());
}

void PasteService::paste(const TargetApplication& target)
{
    WorkspacePort& workspace = Platform::workspace();
    if (workspace.isActive(target)) {
        // A window manager reports nothing for a window that is already in
        // front, so waiting would never end.
        sendCommandV();
        return;
    }

    removeObserver();
    // Register before asking: the activation may be reported at once.
    std::weak_ptr<PasteService> weakSelf = weak_from_this();
    m_observer =
        workspace.activations().add([weakSelf, target](const TargetApplication& activated) {
            if (!activated.isSameApplication(target))
                return;
            const auto self = weakSelf.lock();
            if (!self)
                return;
            self->removeObserver();
            self->sendCommandV();
        });

    if (!workspace.activate(target))
        removeObserver();
}

void PasteService::removeObserver()
{
    if (!m_observer)
        return;
    Platform::workspace().activations().remove(*m_observer);
    m_observer.reset();
}

// The platform's paste keystroke: Ctrl+V on X11.
void PasteService::sendCommandV()
{
    Platform::keystroke().sendPaste();
}

} // namespace wordlark
