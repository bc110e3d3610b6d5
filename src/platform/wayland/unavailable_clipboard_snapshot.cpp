/*
 * Answers a clipboard read with none on a later turn of the main queue.
 */
#include "unavailable_clipboard_snapshot.h"

#include "main_queue_port.h"
#include "platform.h"

#include <memory>
#include <utility>

namespace wordlark::wayland {

Subscription UnavailableClipboardSnapshot::read(Done done)
{
    auto pending = std::make_shared<Done>(std::move(done));
    // The posted task holds the handler only weakly, so dropping the subscription before its turn
    // leaves nothing to call.
    Platform::mainQueue().post([weak = std::weak_ptr<Done>(pending)] {
        const auto pending = weak.lock();
        if (!pending || !*pending)
            return;
        const Done done = std::exchange(*pending, nullptr);
        done(std::nullopt);
    });
    return Subscription([pending] { *pending = nullptr; });
}

} // namespace wordlark::wayland
