#pragma once

#include "observer_list.h"
#include "shortcut_option.h"

#include <optional>
#include <string>

namespace wordlark {

// Keeps the global shortcut in the preferences. Stateless: every read goes to
// the preferences, every write is announced through shortcutDidChange().
class ShortcutStore {
public:
    // Used whenever the preferences hold no complete, usable shortcut.
    static ShortcutOption defaultShortcut();

    // The stored shortcut, or the default when none is stored or the stored
    // one is unusable.
    ShortcutOption shortcut() const;
    // Why the stored shortcut is unusable, as the recorder would refuse it
    // (no modifier, a modifier bit no key has, a code that names no key of
    // the keyboard): a hand-edited file. None when it is usable or absent.
    std::optional<std::string> storedProblem() const;
    // Stores all three fields, then notifies every observer before returning,
    // also when the value did not change.
    void setShortcut(const ShortcutOption& shortcut) const;

    // The process-wide "shortcutDidChange" notification. Observers read the new
    // value back through a ShortcutStore.
    static ObserverList<>& shortcutDidChange();
};

} // namespace wordlark
