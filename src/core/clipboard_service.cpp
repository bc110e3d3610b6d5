/*
 * Hands the given text unchanged to the platform's clipboard port.
 */
#include "clipboard_service.h"

#include "clipboard_port.h"
#include "platform.h"

namespace wordlark {

void ClipboardService::copy(std::string_view text) const
{
    Platform::clipboard().setText(text);
}

} // namespace wordlark
