#include "kde_fake_input_keystroke.h"

#include "paste_key.h"
#include "wayland_display.h"

#include <linux/input-event-codes.h>
#include <vector>

namespace wordlark::wayland {

namespace {

// evdev numbers key codes from 0, xkbcommon from 8.
constexpr std::uint32_t evdevOffset = 8;

} // namespace

KdeFakeInputKeystroke::KdeFakeInputKeystroke(WaylandDisplay& display, KdeKeyboardLayouts& layouts)
    : m_display(display), m_layouts(layouts), m_keyboard(FakeInputKeyboard::create(display))
{
}

KdeFakeInputKeystroke::~KdeFakeInputKeystroke() = default;

PasteChord KdeFakeInputKeystroke::typeableChord(PasteChord wanted)
{
    if (wanted == PasteChord::shiftInsert || keyForV())
        return wanted;
    return PasteChord::shiftInsert;
}

void KdeFakeInputKeystroke::sendPaste(PasteChord chord)
{
    if (!m_keyboard)
        return;
    // The keys need no wait of their own: the paste comes on KWin's report
    // that the target is active, and KWin sends that report as it gives the
    // target the keyboard with the clipboard's offer, so it handles keys sent
    // afterwards after that. The panel puts the user's layout back as it
    // goes, without waiting: KWin types the keys with the layout active when
    // it handles them, and the key for v is the one of that layout.
    m_waitingChord.reset();
    m_waitingChord = m_layouts.whenSwitched([this, chord] { sendChord(chord); });
}

void KdeFakeInputKeystroke::sendChord(PasteChord chord)
{
    const auto v = keyForV();
    if (!v)
        chord = PasteChord::shiftInsert;
    // KWin works the modifiers out from the keys: modifiers down first,
    // released in reverse.
    std::vector<std::uint32_t> keys;
    switch (chord) {
    case PasteChord::controlV:
        keys = {KEY_LEFTCTRL, *v};
        break;
    case PasteChord::controlShiftV:
        keys = {KEY_LEFTCTRL, KEY_LEFTSHIFT, *v};
        break;
    case PasteChord::shiftInsert:
        keys = {KEY_LEFTSHIFT, KEY_INSERT};
        break;
    }
    for (const std::uint32_t key : keys)
        m_keyboard->key(key, true);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        m_keyboard->key(*key, false);
    m_display.flush();
}

std::optional<std::uint32_t> KdeFakeInputKeystroke::keyForV()
{
    const auto& layouts = m_layouts.layouts();
    // KWin offers no layouts over D-Bus while it has a single one: its
    // layout is unknown here, and most type v at the V position.
    if (!layouts || layouts->empty())
        return KEY_V;
    std::string names;
    std::string variants;
    bool anyVariant = false;
    for (const auto& layout : *layouts) {
        if (&layout != &layouts->front()) {
            names += ',';
            variants += ',';
        }
        names += layout.name;
        variants += layout.variant;
        anyVariant = anyVariant || !layout.variant.empty();
    }
    if (!anyVariant)
        variants.clear();
    const xkb::LayoutKeymap* keymap = keymapFor(names, variants);
    if (keymap == nullptr)
        return KEY_V;
    const auto key = xkb::keyForPasteV(keymap->keymap(), m_layouts.activeLayout());
    if (!key)
        return std::nullopt;
    return *key - evdevOffset;
}

const xkb::LayoutKeymap* KdeFakeInputKeystroke::keymapFor(const std::string& layouts,
                                                          const std::string& variants)
{
    const std::string key = layouts + "/" + variants;
    if (key != m_keymapLayouts || !m_keymap) {
        m_keymap = xkb::LayoutKeymap::compile(layouts, variants);
        m_keymapLayouts = key;
    }
    return m_keymap.get();
}

} // namespace wordlark::wayland
