#pragma once

#include "clipboard_snapshot_port.h"
#include "x11_selection_reader.h"

namespace wordlark::x11 {

class X11Display;

// The clipboard read in every format through a selection reader of
// Wordlark's own, and offered again through Qt's clipboard, which serves it
// in those formats (any program may own an X selection, with or without the
// keyboard). Text comes back under Qt's name for it, text/plain, which Qt
// serves as UTF8_STRING, STRING, TEXT and text/plain alike.
class X11ClipboardSnapshot final : public ClipboardSnapshotPort {
public:
    explicit X11ClipboardSnapshot(X11Display& display);

    Subscription read(Done done) override;
    void offer(const ClipboardSnapshot& snapshot) override;
    bool ownsClipboard() override;
    std::string unavailableReason() override { return {}; }

    // The snapshot as Qt offers it: the X11 text targets, served by Qt from
    // its text/plain, are folded into that one format.
    static ClipboardSnapshot forQt(ClipboardSnapshot read);

private:
    X11Display& m_display;
    X11SelectionReader m_reader;
};

} // namespace wordlark::x11
