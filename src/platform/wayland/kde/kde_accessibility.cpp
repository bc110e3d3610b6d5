/*
 * Reports whether typing works and, when prompted, writes the launcher entry KWin looks for; the
 * last write's outcome picks the advice.
 */
#include "kde_accessibility.h"

#include "kde_fake_input_keystroke.h"
#include "kwin_grant_entry_store.h"

namespace wordlark::wayland {

KdeAccessibility::KdeAccessibility(const KdeFakeInputKeystroke& keystroke,
                                   std::filesystem::path program)
    : m_keystroke(keystroke), m_program(std::move(program))
{
}

bool KdeAccessibility::isTrusted(bool prompt)
{
    if (m_keystroke.canType())
        return true;
    // Still false after a successful write: m_keystroke got its keyboard, or none, when
    // constructed.
    if (prompt) {
        m_failure = KwinGrantEntryStore().write(m_program);
        m_written = m_failure.empty();
    }
    return false;
}

std::string KdeAccessibility::advice()
{
    if (m_keystroke.canType())
        return {};
    // Each prompt overwrites m_failure, so a retry that succeeds moves the advice on to logging
    // out.
    if (!m_failure.empty())
        return "Could not let KWin offer typing: " + m_failure + ".";
    if (m_written)
        return "KWin offers typing to Wordlark once it has read " +
               KwinGrantEntryStore::entryFile().string() +
               ": log out and back in, then start Wordlark again.";
    return "KWin offers typing only to programs a launcher entry names: Check writes one for " +
           m_program.string() + ".";
}

} // namespace wordlark::wayland
