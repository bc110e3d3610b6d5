#pragma once

#include "input_source_port.h"

namespace wordlark::wayland {

// For a compositor that offers no way to switch keyboard layouts: no sources,
// so the switch does nothing. Says so in the log the first time it is asked.
class UnavailableInputSource final : public InputSourcePort {
public:
    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override { return {}; }
    bool isAsciiCapable(const SourceId&) override { return false; }
    bool isSelectCapable(const SourceId&) override { return false; }
    void select(const SourceId&) override {}

private:
    bool m_told = false;
};

} // namespace wordlark::wayland
