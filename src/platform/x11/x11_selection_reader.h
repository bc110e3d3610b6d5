#pragma once

#include "clipboard_snapshot_port.h"
#include "subscription.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <xcb/xcb.h>

namespace wordlark::x11 {

class X11Display;

// Reads a selection in every format its owner offers, as ICCCM has it, on a
// window of its own and without ever waiting for the owner: the list of
// formats (TARGETS) is asked first, then every format at once, and each
// answer is taken as its SelectionNotify arrives, large ones in INCR chunks.
// Formats that are not data (TARGETS, MULTIPLE, TIMESTAMP, server resources
// such as PIXMAP) are left out; a format the owner refuses is left out too.
// Formats are named as the X server names their target atoms.
class X11SelectionReader {
public:
    // The owner lists its formats within this, and gives all of them within
    // the second (a 4K image offered by a Qt program in 12 formats took
    // 3.4 s, each format encoded on request).
    static constexpr std::chrono::milliseconds formatsBound{1000};
    static constexpr std::chrono::milliseconds dataBound{10000};
    // A selection larger than this in all is not read.
    static constexpr std::size_t sizeLimit = std::size_t{256} << 20;

    explicit X11SelectionReader(X11Display& display);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Returns at once; done is told on a later turn of the event loop. A
    // newer read abandons the one under way.
    Subscription read(xcb_atom_t selection, ClipboardSnapshotPort::Done done);

private:
    struct Read;
    struct Format;

    bool handleEvent(const xcb_generic_event_t& event);
    void takeFormats(Read& read, const xcb_selection_notify_event_t& notify);
    void takeData(Read& read, const xcb_selection_notify_event_t& notify);
    void takeChunk(Read& read, Format& format);
    // The property's bytes, deleted from the window as ICCCM asks; none on an
    // error.
    struct Property {
        xcb_atom_t type = XCB_ATOM_NONE;
        std::uint8_t format = 0;
        std::string bytes;
    };
    std::optional<Property> takeProperty(xcb_atom_t property);
    // Ends the read once every format has come, or once it grew too large.
    void finishIfComplete(Read& read);
    // Ends the read under way with this outcome, the reason logged on failure.
    void finish(std::optional<ClipboardSnapshot> snapshot, std::string_view failure = {});
    // The same on a later turn, as a read's end is always told.
    void finishLater(std::optional<ClipboardSnapshot> snapshot, std::string_view failure = {});

    X11Display& m_display;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::shared_ptr<Read> m_read;
    Subscription m_events;
};

} // namespace wordlark::x11
