#pragma once

#include "port.h"
#include "subscription.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wordlark {

// One format the clipboard's owner offered, named as a MIME type
// ("text/plain", "image/png") or as the display server names it, with its
// bytes as the owner gave them.
struct ClipboardFormat {
    std::string name;
    std::string data;
    bool operator==(const ClipboardFormat&) const = default;
};

// Everything the clipboard offered at one moment, in the owner's order.
using ClipboardSnapshot = std::vector<ClipboardFormat>;

// Reads the clipboard in every format its owner offers, and offers such a
// snapshot as the clipboard again, owned by this program.
class ClipboardSnapshotPort : public Port {
public:
    // Told on the main thread, once: the snapshot (empty when the clipboard
    // held nothing), or none when the owner did not answer within the
    // port's bounds or the read failed.
    using Done = std::function<void(std::optional<ClipboardSnapshot>)>;

    // Returns at once; the formats are read while the event loop runs. Ending
    // the subscription abandons the read, and done is never told.
    [[nodiscard]] virtual Subscription read(Done done) = 0;
    // Makes the snapshot the clipboard, served by this program from now on.
    virtual void offer(const ClipboardSnapshot& snapshot) = 0;
    // Whether the clipboard still holds what this program put there last (a
    // prompt's text or a snapshot): no other program took it since.
    virtual bool ownsClipboard() = 0;
    // Why the clipboard cannot be given back on this desktop; empty where it
    // can.
    virtual std::string unavailableReason() = 0;
};

} // namespace wordlark
