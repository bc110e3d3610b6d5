#include "paste_service.h"

#include "app_logger.h"
#include "clipboard_port.h"
#include "keystroke_port.h"
#include "main_queue_port.h"
#include "notification_port.h"
#include "paste_chord.h"
#include "platform.h"
#include "workspace_port.h"

namespace wordlark {

namespace {

constexpr const char* droppedSummary = "Wordlark did not paste";
constexpr const char* droppedBody =
    "The window to paste into did not come back. The text is on the clipboard: paste it by hand.";

} // namespace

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

    if (isWaiting())
        drop("replaced by a newer paste", false);

    // Register before asking: the activation may be reported at once.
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
            self->m_deadline.reset();
            sendPasteKeystroke(target, pasted);
        });

    if (!workspace.activate(target)) {
        drop("target could not be activated", true);
        return;
    }
    if (isWaiting())
        m_deadline = Platform::mainQueue().postAfter(activationBound, [weakSelf = weak_from_this()] {
            if (const auto self = weakSelf.lock())
                self->drop("target did not come back", true);
        });
}

void PasteService::drop(std::string_view reason, bool tellUser)
{
    m_activationObserver.reset();
    m_deadline.reset();
    AppLogger::shared().log("paste dropped: " + std::string(reason));
    if (tellUser)
        Platform::notifications().notify(droppedSummary, droppedBody);
}

void PasteService::sendPasteKeystroke(const TargetApplication& target, const std::string& text)
{
    KeystrokePort& keystroke = Platform::keystroke();
    const PasteChord chord = keystroke.typeableChord(PasteChordRule().chordFor(target.windowClass));
    if (chord == PasteChord::shiftInsert)
        Platform::clipboard().setSelectionText(text);
    keystroke.sendPaste(chord);
    AppLogger::shared().log("paste keys sent: " + std::string(describe(chord)) + " to " +
                            target.windowClass.value_or("a window of unknown class"));
}

} // namespace wordlark
