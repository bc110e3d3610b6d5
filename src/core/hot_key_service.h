#pragma once

#include "hot_key_port.h"
#include "shortcut_option.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace wordlark {

// Turns the stored shortcut into a system-wide hot key. Each press runs
// onPressed once, on the main thread, from a task of its own on a later turn
// of the event loop. At most one hot key is registered at any time.
class HotKeyService : public std::enable_shared_from_this<HotKeyService> {
public:
    // Signature and id that tag the hot key as Wordlark's own.
    static constexpr std::string_view signatureText = "WLrk";
    static constexpr std::uint32_t hotKeyId = 1;

    // Installs the press handler; no hot key is registered yet.
    static std::shared_ptr<HotKeyService> create();
    // Unregisters the hot key and removes the handler.
    ~HotKeyService();
    HotKeyService(const HotKeyService&) = delete;
    HotKeyService& operator=(const HotKeyService&) = delete;

    // Replaces any earlier registration (register(shortcut:); "register" is a
    // C++ keyword). A combination the system refuses leaves no hot key active.
    void registerShortcut(const ShortcutOption& shortcut);

    // Packs up to four bytes into a 32-bit code, the first byte on top.
    static std::uint32_t fourCharCode(std::string_view text);

    std::function<void()> onPressed;

private:
    HotKeyService();
    void installEventHandler();
    void handlePress();

    std::optional<HotKeyPort::HotKeyRef> m_hotKeyRef;
    std::optional<HotKeyPort::HandlerRef> m_eventHandlerRef;
};

} // namespace wordlark
