#include "paste_service.h"

#include "app_logger.h"
#include "clipboard_port.h"
#include "keystroke_port.h"
#include "main_queue_port.h"
#include "notification_port.h"
#include "platform.h"
#include "workspace_port.h"

#include <utility>

namespace wordlark {

namespace {

constexpr const char* droppedSummary = "Wordlark did not paste";
constexpr const char* droppedBody = "The window you came from did not come back in time. The "
                                    "text is on the clipboard: paste it there by hand.";

} // namespace

std::shared_ptr<PasteService> PasteService::create()
{
    return std::shared_ptr<PasteService>(new PasteService());
}

void PasteService::paste(const TargetApplication& target, const std::string& text, Done done)
{
    if (isWaiting())
        drop("replaced by a newer paste", false);
    m_done = std::move(done);
    m_readObserver.reset();
    m_readDeadline.reset();
    ++m_pastes;
    m_clipboardRestore.pasteStarting();
    const PasteChord chord = chordFor(target);
    if (chord == PasteChord::shiftInsert)
        Platform::clipboard().setSelectionText(text);

    m_deadline = Platform::mainQueue().postAfter(activationBound, [weakSelf = weak_from_this()] {
        if (const auto self = weakSelf.lock())
            self->drop(self->m_catchUp ? "target did not answer" : "target did not come back",
                       true);
    });

    WorkspacePort& workspace = Platform::workspace();
    if (workspace.isActive(target)) {
        // A window manager reports nothing for a window that is already in
        // front, so waiting would never end.
        sendOnceCaughtUp(target, chord);
        return;
    }

    // Register before asking: the activation may be reported at once.
    m_activationObserver = workspace.activations().add(
        [weakSelf = weak_from_this(), target, chord](const TargetApplication& activated) {
            if (!activated.isSameApplication(target))
                return;
            if (const auto self = weakSelf.lock()) {
                self->m_activationObserver.reset();
                self->sendOnceCaughtUp(target, chord);
            }
        });
    if (!workspace.activate(target))
        drop("target could not be activated", true);
}

void PasteService::sendOnceCaughtUp(const TargetApplication& target, PasteChord chord)
{
    // The clipboard changed owner just before: the target may still be
    // reading the new owner's formats, and GNOME Terminal ignores its paste
    // keys until it has them.
    m_catchUp =
        Platform::workspace().whenCaughtUp(target, [weakSelf = weak_from_this(), target, chord] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            // Ending the subscription may destroy this very callback: what
            // it holds is copied out first.
            const TargetApplication caughtUp = target;
            const PasteChord caughtUpChord = chord;
            self->m_catchUp.reset();
            self->m_deadline.reset();
            self->sendPasteKeystroke(caughtUp, caughtUpChord);
        });
}

void PasteService::drop(std::string_view reason, bool tellUser)
{
    m_activationObserver.reset();
    m_catchUp.reset();
    m_deadline.reset();
    AppLogger::shared().log("paste dropped: " + std::string(reason));
    if (tellUser)
        Platform::notifications().notify(droppedSummary, droppedBody);
    if (const Done done = std::exchange(m_done, nullptr))
        done(std::string(reason));
}

PasteChord PasteService::chordFor(const TargetApplication& target)
{
    // Where the desktop does not say what the target is (GNOME), Shift+Insert
    // with the text in both the clipboard and the primary selection pastes
    // alike in text fields (which read the clipboard) and in terminals (which
    // read the selection).
    const PasteChord wanted = Platform::workspace().tellsWindowClasses()
                                  ? PasteChordRule().chordFor(target.windowClass)
                                  : PasteChord::shiftInsert;
    return Platform::keystroke().typeableChord(wanted);
}

void PasteService::sendPasteKeystroke(const TargetApplication& target, PasteChord chord)
{
    watchForRead(target);
    Platform::keystroke().sendPaste(chord);
    AppLogger::shared().log("paste keys sent: " + std::string(describe(chord)) + " to " +
                            target.windowClass.value_or("a window of unknown class"));
    if (const Done done = std::exchange(m_done, nullptr))
        done(std::nullopt);
}

void PasteService::watchForRead(const TargetApplication& target)
{
    const auto stop = [weakSelf = weak_from_this(), paste = m_pastes] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_readObserver.reset();
        self->m_readDeadline.reset();
        // A read is reported while the clipboard serves it: the clipboard
        // changes hands on a later turn, unless a newer paste came first.
        Platform::mainQueue().post([weakSelf, paste] {
            if (const auto self = weakSelf.lock(); self && self->m_pastes == paste)
                self->m_clipboardRestore.textTaken();
        });
    };
    m_readObserver = Platform::clipboard().reads().add([target, stop](const ClipboardRead& read) {
        // Where the desktop names the reader, a clipboard manager's
        // reading is not the target's.
        if (!read.readerWindow) {
            AppLogger::shared().log("paste read after the keys");
        } else if (Platform::workspace().belongsToTarget(target, *read.readerWindow)) {
            AppLogger::shared().log("paste read by target");
        } else {
            return;
        }
        stop();
    });
    m_readDeadline = Platform::mainQueue().postAfter(activationBound, stop);
}

} // namespace wordlark
