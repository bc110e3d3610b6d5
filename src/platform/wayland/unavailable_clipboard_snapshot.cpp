#include "unavailable_clipboard_snapshot.h"

#include "main_queue_port.h"
#include "platform.h"

#include <memory>

namespace wordlark::wayland {

Subscription UnavailableClipboardSnapshot::read(Done done)
{
    auto pending = std::make_shared<Done>(std::move(done));
    Platform::mainQueue().post([weak = std::weak_ptr<Done>(pending)] {
        if (const auto told = weak.lock(); told && *told)
            (*told)(std::nullopt);
    });
    return Subscription([pending] { *pending = nullptr; });
}

} // namespace wordlark::wayland
