#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace wordlark::input_method {

// Where IBus's own bus is, found as IBus's clients find it: IBUS_ADDRESS, or
// the file the running daemon writes under ~/.config/ibus/bus, named after
// the machine and the display.
class IbusAddress {
public:
    struct FileContent {
        std::string address;
        std::optional<pid_t> daemon;
    };

    // The address of a running daemon, or none.
    static std::optional<std::string> find();

    // The file's name for the machine id and the display (DISPLAY or, first,
    // WAYLAND_DISPLAY): "<machine id>-<host or unix>-<display number>".
    static std::string fileName(std::string_view machineId, std::string_view display,
                                std::string_view waylandDisplay);
    // The IBUS_ADDRESS and IBUS_DAEMON_PID lines of the file.
    static std::optional<FileContent> parse(std::string_view text);
};

} // namespace wordlark::input_method
