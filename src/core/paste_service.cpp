#include "paste_service.h"

#include "clipboard_port.h"
#include "keystroke_port.h"
#include "paste_chord.h"
#include "platform.h"
#include "workspace_port.h"

namespace wordlark {

std::shared_ptr<PasteService> PasteService::create()
{
    return std::shared_ptr<PasteService>(new PasteService());
}

void PasteService::paste(const TargetApplication& target, std::string text)
{
    WorkspacePort& workspace = Platform::workspace();
    if (workspace.isActive(target)) {
        // A window manager reports nothing for a window that is already in
        // front, so waiting would never end.
        sendPasteKeystroke(target, text);
        return;
    }

    // Register before asking: the activation may be reported at once. A
    // paste that is still waiting is replaced.
    m_activationObserver =
        workspace.activations().add([weakSelf = weak_from_this(), target,
                                     text = std::move(text)](const TargetApplication& activated) {
            if (!activated.isSameApplication(target))
                return;
            const auto self = weakSelf.lock();
            if (!self)
                return;
            // The copy outlives the observer, which ends here.
            const std::string pasted = text;
            self->m_activationObserver.reset();
            sendPasteKeystroke(target, pasted);
        });

    if (!workspace.activate(target))
        m_activationObserver.reset();
}

void PasteService::sendPasteKeystroke(const TargetApplication& target, const std::string& text)
{
    KeystrokePort& keystroke = Platform::keystroke();
    const PasteChord chord = keystroke.typeableChord(PasteChordRule().chordFor(target.windowClass));
    if (chord == PasteChord::shiftInsert)
        Platform::clipboard().setSelectionText(text);
    keystroke.sendPaste(chord);
}

} // namespace wordlark
