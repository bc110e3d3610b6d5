/*
 * Creates a keyboard on the compositor's seat and sends key and modifier events through it.
 * create() writes the keymap to a memory file, passes its descriptor to the compositor and waits
 * for a round trip, so a keyboard it returns is ready for keys. key() and modifiers() only queue
 * requests in libwayland's buffer; the display must be flushed for them to go out.
 */
#include "virtual_keyboard.h"

#include "posix_handles.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wayland_display.h"

#include <chrono>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace wordlark::wayland {

namespace {

// The compositor maps the keymap from a file; memfd keeps it off the disk.
FileDescriptor keymapFile(const std::string& text)
{
    FileDescriptor file(::memfd_create("wordlark-keymap", MFD_CLOEXEC));
    if (!file.valid())
        return file;
    // The reader expects the terminating NUL inside the size it is given.
    const char* data = text.c_str();
    // A keymap of 1000 bytes is written as 1001, the same size that create() announces.
    std::size_t left = text.size() + 1;
    while (left > 0) {
        const ssize_t written = ::write(file.get(), data, left);
        // A partly written keymap is useless, so the invalid descriptor returned here makes
        // create() give up.
        if (written <= 0)
            return FileDescriptor();
        // write() may take fewer bytes than asked; the next round goes on behind them.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return file;
}

std::uint32_t milliseconds()
{
    // Steady, so setting the system clock does not disturb the order of events. Cut to 32 bits,
    // the count wraps round after about 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::create(WaylandDisplay& display,
                                                         const std::string& keymapText,
                                                         std::string* failure)
{
    // Stores the reason where the caller wants one and returns null, so each failing step can
    // return its result directly.
    const auto fail = [failure](const char* reason) {
        if (failure != nullptr)
            *failure = reason;
        return nullptr;
    };
    if (display.virtualKeyboardManager() == nullptr || display.seat() == nullptr)
        return fail("the compositor offers no virtual keyboard");
    const FileDescriptor file = keymapFile(keymapText);
    if (!file.valid())
        return fail("keymap file not written");
    // Owned from the start, so the early return after a failed round trip destroys the protocol
    // object too. The constructor is private, which rules out make_unique.
    auto keyboard = std::unique_ptr<VirtualKeyboard>(
        new VirtualKeyboard(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
            display.virtualKeyboardManager(), display.seat())));
    zwp_virtual_keyboard_v1_keymap(keyboard->m_keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1,
                                   file.get(), static_cast<std::uint32_t>(keymapText.size() + 1));
    // The compositor has read the keymap before the first key can arrive.
    if (!display.roundtrip())
        return fail("the compositor refused the virtual keyboard");
    return keyboard;
}

VirtualKeyboard::VirtualKeyboard(zwp_virtual_keyboard_v1* keyboard)
    : m_keyboard(keyboard, zwp_virtual_keyboard_v1_destroy)
{
}

VirtualKeyboard::~VirtualKeyboard() = default;

void VirtualKeyboard::key(std::uint32_t evdevCode, bool pressed)
{
    zwp_virtual_keyboard_v1_key(m_keyboard.get(), milliseconds(), evdevCode,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                        : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void VirtualKeyboard::modifiers(std::uint32_t depressed, std::uint32_t latched,
                                std::uint32_t locked, std::uint32_t group)
{
    zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), depressed, latched, locked, group);
}

} // namespace wordlark::wayland
