/*
 * Carries one clipboard snapshot across a paste: takeSnapshot() starts a read that finishes later,
 * pasteStarting() decides whether its result may be used, and textTaken() offers it back.
 * m_reading marks a read under way, m_snapshot holds what a finished one delivered, and m_armed
 * links the last two steps, so textTaken() does nothing unless pasteStarting() armed it.
 */
#include "clipboard_restore_service.h"

#include "app_logger.h"
#include "platform.h"
#include "preferences.h"

#include <cstddef>
#include <string>

namespace wordlark {

namespace {

void log(const std::string& line)
{
    AppLogger::shared().log(line);
}

} // namespace

bool ClipboardRestoreService::isSwitchedOn()
{
    const Preferences& preferences = Platform::preferences();
    return preferences.contains(key) && preferences.boolValue(key);
}

bool ClipboardRestoreService::isEnabled()
{
    return isSwitchedOn() && unavailableReason().empty();
}

std::string ClipboardRestoreService::unavailableReason()
{
    return Platform::clipboardSnapshot().unavailableReason();
}

void ClipboardRestoreService::takeSnapshot()
{
    if (!isSwitchedOn()) {
        forget();
        return;
    }
    if (const std::string reason = unavailableReason(); !reason.empty()) {
        log("clipboard not given back: " + reason);
        return;
    }
    ClipboardSnapshotPort& port = Platform::clipboardSnapshot();
    if (port.ownsClipboard())
        return;
    // Dropped before the new read, so that one that fails cannot leave older contents to be given
    // back.
    m_snapshot.reset();
    m_reading = port.read([this](std::optional<ClipboardSnapshot> snapshot) {
        if (!snapshot) {
            log("clipboard could not be read for giving back");
        } else {
            std::size_t bytes = 0;
            for (const ClipboardFormat& format : *snapshot)
                bytes += format.data.size();
            log("clipboard read for giving back: " + std::to_string(snapshot->size()) +
                " formats, " + std::to_string(bytes) + " bytes");
        }
        m_snapshot = std::move(snapshot);
        // pasteStarting() takes a set m_reading for an unfinished read, so it is cleared after a
        // failed one too.
        m_reading.reset();
    });
}

void ClipboardRestoreService::forget()
{
    m_reading.reset();
    m_snapshot.reset();
}

void ClipboardRestoreService::pasteStarting()
{
    // An earlier paste may have ended without textTaken(); its arming must not carry over.
    m_armed = false;
    if (!isEnabled()) {
        // What was read before the switch went off is no longer the user's
        // clipboard once this paste took its place.
        forget();
        return;
    }
    if (m_reading) {
        // What it would still read is the prompt.
        m_reading.reset();
        log("clipboard not given back: reading it had not finished");
        return;
    }
    // A failed read leaves nothing to arm; a snapshot with no formats still arms.
    m_armed = m_snapshot.has_value();
}

void ClipboardRestoreService::textTaken()
{
    if (!m_armed)
        return;
    // Disarmed before offering, so a second notice for the same paste does nothing.
    m_armed = false;
    ClipboardSnapshotPort& port = Platform::clipboardSnapshot();
    if (!port.ownsClipboard()) {
        m_snapshot.reset();
        log("clipboard not given back: another program took it");
        return;
    }
    // Kept: the clipboard holds it again, and the next paste gives it back
    // from here.
    port.offer(*m_snapshot);
    log("clipboard given back");
}

} // namespace wordlark
