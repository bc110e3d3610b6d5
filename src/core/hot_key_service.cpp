/*
 * Keeps one global hot key registered with the platform and turns its presses into tasks on the
 * main queue. registerShortcut drops the old registration and asks for a new one; the answer
 * reaches handleOutcome, during that call or later, and can come again when the desktop changes
 * it. problem and the log lines are worded from the state those two leave behind. Where the
 * desktop keeps shortcuts of its own, a successful write or removal, or a difference found by a
 * recheck, leads back to registerShortcut.
 */
#include "hot_key_service.h"

#include "app_logger.h"
#include "main_queue_port.h"
#include "platform.h"

#include <string>

namespace wordlark {

std::shared_ptr<HotKeyService> HotKeyService::create()
{
    return std::shared_ptr<HotKeyService>(new HotKeyService());
}

void HotKeyService::registerShortcut(const ShortcutOption& shortcut)
{
    // The old combination goes first: the two are never active together.
    m_registration.reset();
    m_refusal.reset();
    m_active = false;
    // Set before the request, because the outcome may arrive inside registerHotKey; handleOutcome
    // then clears it and notifies, and the check after the call skips a second notification.
    m_waiting = true;
    m_desktopTrigger.clear();
    // The argument may be m_shortcut itself, as when a desktop shortcut was written or rechecked,
    // so m_shortcut must not be cleared before this point.
    m_shortcut = shortcut;
    const auto weakSelf = weak_from_this();
    m_registration = Platform::hotKey().registerHotKey(
        shortcut.keyCode, shortcut.modifiers,
        [weakSelf] {
            if (const auto self = weakSelf.lock())
                self->handlePress();
        },
        [weakSelf](const HotKeyPort::Outcome& outcome) {
            if (const auto self = weakSelf.lock())
                self->handleOutcome(outcome);
        });
    // Asked, not answered yet: what shows the state says so.
    if (m_waiting)
        m_outcomeDidChange.notify();
}

void HotKeyService::handleOutcome(const HotKeyPort::Outcome& outcome)
{
    // True for the first outcome after a request; a later one finds m_waiting already false, which
    // marks it as a change from the desktop's side.
    const bool answered = m_waiting;
    m_waiting = false;
    m_refusal = outcome.refusal;
    m_refusalDetail = outcome.detail;
    m_active = !outcome.refusal;
    m_desktopTrigger = outcome.desktopTrigger;
    if (!answered) {
        // The desktop changed its answer: the user moved or dropped the key
        // in its own settings.
        AppLogger::shared().log(m_active ? "shortcut set by the desktop: " + m_desktopTrigger
                                         : "shortcut ended by the desktop: " + refusalReason());
    } else if (m_active) {
        AppLogger::shared().log("register shortcut: " + m_shortcut.name);
    } else {
        AppLogger::shared().log("register shortcut failed: " + m_shortcut.name + " (" +
                                refusalReason() + ")");
    }
    m_outcomeDidChange.notify();
}

std::optional<std::string> HotKeyService::problem() const
{
    if (m_waiting)
        return m_shortcut.name + " is waiting for the desktop's confirmation";
    if (m_active && !m_desktopTrigger.empty())
        return "The desktop has set this shortcut to " + m_desktopTrigger;
    // Covers a plainly active key and the time before the first registration. Below here m_refusal
    // is set, which describedRefusal relies on.
    if (!m_refusal)
        return std::nullopt;
    if (*m_refusal == HotKeyRefusal::setInCompositor) {
        if (const auto line =
                Platform::hotKey().compositorBinding(m_shortcut.keyCode, m_shortcut.modifiers)) {
            if (const auto desktop = desktopShortcutName())
                return m_shortcut.name + " is not a " + *desktop + " shortcut yet: " + *line;
            return "Set in the compositor's config: " + *line;
        }
    }
    return m_shortcut.name + " is unavailable: " + describedRefusal();
}

std::string HotKeyService::refusalReason() const
{
    // Where the desktop keeps the key as a shortcut Wordlark can write, the
    // way out is that shortcut, not the compositor's configuration.
    if (m_refusal == HotKeyRefusal::setInCompositor) {
        if (const auto desktop = desktopShortcutName())
            return "not a " + *desktop + " shortcut yet: Add to " + *desktop +
                   " in the settings, or wordlark --bind-gnome-shortcut";
    }
    return m_refusal ? describedRefusal() : std::string();
}

std::string HotKeyService::describedRefusal() const
{
    // Dereferences m_refusal, so callers check first that there is one.
    std::string phrase(describe(*m_refusal));
    return m_refusalDetail.empty() ? phrase : phrase + "; " + m_refusalDetail;
}

std::optional<std::string> HotKeyService::desktopShortcutName() const
{
    const DesktopShortcutPort* shortcut = Platform::hotKey().desktopShortcut();
    if (shortcut == nullptr)
        return std::nullopt;
    return shortcut->desktopName();
}

void HotKeyService::setDesktopShortcutBound(bool bound, DesktopShortcutPort::Done done)
{
    DesktopShortcutPort* shortcut = Platform::hotKey().desktopShortcut();
    if (shortcut == nullptr) {
        done("the desktop keeps no shortcuts for programs");
        return;
    }
    // The desktop's name is copied because the answer may come later. Once the service is gone,
    // done is not called either.
    auto finish = [weakSelf = weak_from_this(), bound, desktop = shortcut->desktopName(),
                   done = std::move(done)](const std::optional<std::string>& failure) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        if (failure) {
            AppLogger::shared().log((bound ? "write " : "remove ") + desktop +
                                    " shortcut failed: " + *failure);
        } else {
            AppLogger::shared().log(bound ? desktop + " shortcut written: " + self->m_shortcut.name
                                          : desktop + " shortcut removed");
            // Registers again so that the state follows the desktop's shortcut; after a failure
            // the registration stays as it was. This runs before done, which therefore sees the
            // new request's state.
            self->registerShortcut(self->m_shortcut);
        }
        done(failure);
    };
    if (bound)
        shortcut->bind(m_shortcut.keyCode, m_shortcut.modifiers, std::move(finish));
    else
        shortcut->remove(std::move(finish));
}

void HotKeyService::recheckDesktopShortcut()
{
    DesktopShortcutPort* shortcut = Platform::hotKey().desktopShortcut();
    if (shortcut == nullptr)
        return;
    shortcut->readBound([weakSelf = weak_from_this()](bool bound) {
        const auto self = weakSelf.lock();
        // While an answer is due, m_active is false whatever the desktop holds, so comparing then
        // could restart a pending request. Otherwise bound true with m_active false registers
        // again, and equal values do nothing.
        if (self && !self->m_waiting && bound != self->m_active)
            self->registerShortcut(self->m_shortcut);
    });
}

void HotKeyService::handlePress()
{
    // The task keeps the service alive until it has run; onPressed is read
    // only then, so it never runs inside the platform's event dispatch.
    Platform::mainQueue().post([service = shared_from_this()] {
        if (service->onPressed)
            service->onPressed();
    });
}

} // namespace wordlark
