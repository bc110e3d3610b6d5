#pragma once

#include "synchronous_input_source.h"

#include <string>
#include <utility>

namespace wordlark::wayland {

// For a compositor that offers no way to switch keyboard layouts: no sources,
// so the switch does nothing. Says so in the log the first time it is asked,
// and in the settings with the reason it was given.
class UnavailableInputSource final : public SynchronousInputSource {
public:
    explicit UnavailableInputSource(std::string reason) : m_reason(std::move(reason)) {}

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override { return {}; }
    bool isAsciiCapable(const SourceId&) override { return false; }
    bool isSelectCapable(const SourceId&) override { return false; }
    void select(const SourceId&) override {}
    std::string unavailableReason() override { return m_reason; }

private:
    std::string m_reason;
    bool m_told = false;
};

} // namespace wordlark::wayland
