#include "hot_key_service.h"

#include "app_logger.h"
#include "main_queue_port.h"
#include "platform.h"

#include <string>

namespace wordlark {

std::shared_ptr<HotKeyService> HotKeyService::create()
{
    return std::shared_ptr<HotKeyService>(new HotKeyService());
}

HotKeyService::HotKeyService()
{
    installEventHandler();
}

HotKeyService::~HotKeyService()
{
    HotKeyPort& hotKey = Platform::hotKey();
    if (m_hotKeyRef) {
        hotKey.unregisterHotKey(*m_hotKeyRef);
        m_hotKeyRef.reset();
    }
    if (m_eventHandlerRef)
        hotKey.removeHandler(*m_eventHandlerRef);
}

void HotKeyService::installEventHandler()
{
    // The handler holds the service without a reference: the destructor
    // removes it before the service is gone.
    m_eventHandlerRef = Platform::hotKey().installHandler([this] { handlePress(); });
}

void HotKeyService::handlePress()
{
    // The task keeps the service alive until it has run; onPressed is read
    // only then, so it never runs inside the platform's event dispatch.
    Platform::mainQueue().post([service = shared_from_this()] {
        if (service->onPressed)
            service->onPressed();
    });
}

void HotKeyService::registerShortcut(const ShortcutOption& shortcut)
{
    HotKeyPort& hotKey = Platform::hotKey();
    if (m_hotKeyRef) {
        hotKey.unregisterHotKey(*m_hotKeyRef);
        m_hotKeyRef.reset();
    }
    AppLogger::shared().log("register shortcut: " + shortcut.name);
    m_hotKeyRef = hotKey.registerHotKey(shortcut.keyCode, shortcut.modifiers,
                                        fourCharCode(signatureText), hotKeyId);
}

std::uint32_t HotKeyService::fourCharCode(std::string_view text)
{
    std::uint32_t code = 0;
    for (const char byte : text)
        code = (code << 8) | static_cast<unsigned char>(byte);
    return code;
}

} // namespace wordlark
