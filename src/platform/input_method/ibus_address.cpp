/*
 * Finds the address of IBus's bus from the environment or from a file. find takes an address given
 * in the environment as it is; otherwise it locates the file, through fileName unless the
 * environment gives its path, reads it whole and hands it to parse. An address from the file is
 * dropped when the process named beside it no longer exists.
 */
#include "ibus_address.h"

#include <QDBusConnection>
#include <QtGlobal>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>

namespace wordlark::input_method {

namespace {

std::string environment(const char* name)
{
    return qEnvironmentVariable(name).toStdString();
}

std::filesystem::path configHome()
{
    const std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty())
        return config;
    return std::filesystem::path(environment("HOME")) / ".config";
}

// An empty result means another key, no equals sign or an empty value. The split is at the equals
// sign right after the key, so "IBUS_ADDRESS=unix:path=/x" yields "unix:path=/x", and the longer
// key IBUS_ADDRESS_FILE does not match.
std::string_view valueOf(std::string_view line, std::string_view key)
{
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=')
        return {};
    return line.substr(key.size() + 1);
}

bool isAlive(pid_t process)
{
    // Signal 0 delivers nothing and just tests for the process; EPERM means it exists but may not
    // be signalled.
    return ::kill(process, 0) == 0 || errno == EPERM;
}

} // namespace

std::optional<std::string> IbusAddress::find()
{
    if (std::string address = environment("IBUS_ADDRESS"); !address.empty())
        return address;
    std::filesystem::path file(environment("IBUS_ADDRESS_FILE"));
    if (file.empty())
        file = configHome() / "ibus" / "bus" /
               fileName(QDBusConnection::localMachineId().toStdString(), environment("DISPLAY"),
                        environment("WAYLAND_DISPLAY"));
    std::ifstream stream(file);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    const auto content = parse(text.str());
    // A daemon that went away without removing its file.
    if (!content || (content->daemon && !isAlive(*content->daemon)))
        return std::nullopt;
    return content->address;
}

std::string IbusAddress::fileName(std::string_view machineId, std::string_view display,
                                  std::string_view waylandDisplay)
{
    std::string host = "unix";
    std::string number = "0";
    if (!waylandDisplay.empty()) {
        number = waylandDisplay;
    } else if (!display.empty()) {
        // host:number.screen; the screen plays no part.
        const std::size_t colon = display.find(':');
        // ":0.0" gives unix and 0, "box:10.0" gives box and 10; without a colon the whole text is
        // the host and the number stays 0.
        if (colon != std::string_view::npos) {
            if (colon > 0)
                host = display.substr(0, colon);
            const std::string_view rest = display.substr(colon + 1);
            number = rest.substr(0, rest.find('.'));
        } else {
            host = display;
        }
    }
    return std::string(machineId) + "-" + host + "-" + number;
}

std::optional<IbusAddress::FileContent> IbusAddress::parse(std::string_view text)
{
    FileContent content;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // When a key comes twice, the later usable value wins.
        if (const auto address = valueOf(line, "IBUS_ADDRESS"); !address.empty())
            content.address = address;
        if (const auto pid = valueOf(line, "IBUS_DAEMON_PID"); !pid.empty()) {
            pid_t value = 0;
            const auto [last, problem] =
                std::from_chars(pid.data(), pid.data() + pid.size(), value);
            // The whole value must be a positive number, because kill takes 0 and negative ids for
            // groups of processes. With no usable number daemon stays unset, and find skips its
            // test for a live process.
            if (problem == std::errc() && last == pid.data() + pid.size() && value > 0)
                content.daemon = value;
        }
    }
    if (content.address.empty())
        return std::nullopt;
    return content;
}

} // namespace wordlark::input_method
