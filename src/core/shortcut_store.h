#pragma once

#include "observer_list.h"
#include "shortcut_option.h"

namespace wordlark {

// Keeps the global shortcut in the preferences. Stateless: every read goes to
// the preferences, every write is announced through shortcutDidChange().
class ShortcutStore {
public:
    // Used whenever the preferences hold no complete, valid shortcut.
    static ShortcutOption defaultShortcut();

    ShortcutOption shortcut() const;
    // Stores all three fields, then notifies every observer before returning,
    // also when the value did not change.
    void setShortcut(const ShortcutOption& shortcut) const;

    // The process-wide "shortcutDidChange" notification. Observers read the new
    // value back through a ShortcutStore.
    static ObserverList<>& shortcutDidChange();
};

} // namespace wordlark
