/*
 * Introduces the program to KwIn once, in create(), then sends each key as one request on the
 * display's fake input object.
 */
#include "fake_input_keyboard.h"

#include "fake-input-client-protocol.h"
#include "wayland_display.h"

#include <wayland-client.h>

namespace wordlark::wayland {

std::unique_ptr<FakeInputKeyboard> FakeInputKeyboard::create(WaylandDisplay& display,
                                                             std::string* failure)
{
    if (display.fakeInput() == nullptr) {
        if (failure != nullptr)
            *failure = "KWin offers no fake input to this program";
        return nullptr;
    }
    // KWin drops the events of a client that has not said who it is.
    org_kde_kwin_fake_input_authenticate(display.fakeInput(), "Wordlark",
                                         "types the paste keystroke");
    // Waits until KWin has handled the authentication, so a broken connection shows here and not
    // at the first key.
    if (!display.roundtrip()) {
        if (failure != nullptr)
            *failure = "the connection to KWin broke";
        return nullptr;
    }
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<FakeInputKeyboard>(new FakeInputKeyboard(display));
}

FakeInputKeyboard::FakeInputKeyboard(WaylandDisplay& display) : m_display(display) {}

void FakeInputKeyboard::key(std::uint32_t evdevCode, bool pressed)
{
    // This only queues the request: the caller flushes the display after its last key, as
    // KdeFakeInputKeystroke::sendChord does.
    org_kde_kwin_fake_input_keyboard_key(m_display.fakeInput(), evdevCode,
                                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                 : WL_KEYBOARD_KEY_STATE_RELEASED);
}

} // namespace wordlark::wayland
