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
        sendPasteKeystroke();
        return;
    }

    // Register before asking: the activation may be reported at once. A
    // paste that is still waiting is replaced.
    m_activationObserver = workspace.activations().add(
        [weakSelf = weak_from_this(), target](const TargetApplication& activated) {
            if (!activated.isSameApplication(target))
                return;
            const auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_activationObserver.reset();
            self->sendPasteKeystroke();
        });

    if (!workspace.activate(target))
        m_activationObserver.reset();
}

void PasteService::sendPasteKeystroke()
{
    Platform::keystroke().sendPaste();
}

} // namespace wordlark
