#pragma once

#include "file_opener_port.h"

namespace wordlark {

// Opens a file in the application the desktop associates with it (on X11
// through xdg-open, by way of QDesktopServices). Needs a QGuiApplication.
class QtFileOpener final : public FileOpenerPort {
public:
    void open(const std::string& path) override;
};

} // namespace wordlark
