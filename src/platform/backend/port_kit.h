#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace wordlark {

class AccessibilityPort;
class ClipboardSnapshotPort;
class HotKeyPort;
class InputSourcePort;
class KeyMonitorPort;
class KeystrokePort;
class WorkspacePort;

// What a back-end builds for a session: the ports that differ from desktop
// to desktop, and every object behind them. The objects live as long as the
// kit and go in the reverse order of their making, so an object may use
// whatever was made before it. An object several builders need (the Wayland
// connection, KWin's layouts) is shared: made once, found by its type.
class PortKit {
public:
    PortKit() = default;
    ~PortKit();
    PortKit(const PortKit&) = delete;
    PortKit& operator=(const PortKit&) = delete;

    // Keeps an object for the kit's life.
    template <typename T> T& keep(std::unique_ptr<T> object)
    {
        T& kept = *object;
        m_objects.push_back(std::make_unique<Held<T>>(std::move(object)));
        return kept;
    }
    template <typename T, typename... Arguments> T& make(Arguments&&... arguments)
    {
        return keep(std::make_unique<T>(std::forward<Arguments>(arguments)...));
    }

    // Keeps an object as the kit's one of its type.
    template <typename T> T& share(std::unique_ptr<T> object)
    {
        T& kept = keep(std::move(object));
        m_shared[std::type_index(typeid(T))] = &kept;
        return kept;
    }
    // The kit's one object of the type, made by `make` (returning a
    // std::unique_ptr<T>) for the first that asks.
    template <typename T, typename Make> T& shared(Make&& make)
    {
        if (T* found = find<T>())
            return *found;
        return share(std::forward<Make>(make)());
    }
    // Null until one was shared.
    template <typename T> T* find() const
    {
        const auto found = m_shared.find(std::type_index(typeid(T)));
        return found == m_shared.end() ? nullptr : static_cast<T*>(found->second);
    }
    // One that must have been shared before: its absence is a wiring
    // mistake, which ends the program with a message.
    template <typename T> T& get() const
    {
        T* found = find<T>();
        if (found == nullptr)
            missing(typeid(T).name());
        return *found;
    }

    // The ports the back-end fills in. `layouts` are the display server's
    // keyboard layouts, which the shared input source falls back on.
    struct Ports {
        WorkspacePort* workspace = nullptr;
        KeystrokePort* keystroke = nullptr;
        AccessibilityPort* accessibility = nullptr;
        InputSourcePort* layouts = nullptr;
        HotKeyPort* hotKey = nullptr;
        KeyMonitorPort* keyMonitor = nullptr;
        ClipboardSnapshotPort* clipboardSnapshot = nullptr;
    };
    Ports ports;
    // The window of the program reading the clipboard now, where the display
    // server tells; empty where it does not.
    std::function<std::optional<std::uint64_t>()> clipboardReader;

    // Whether every port in `ports` was filled in.
    bool isComplete() const;

private:
    struct Object {
        virtual ~Object() = default;
    };
    template <typename T> struct Held final : Object {
        explicit Held(std::unique_ptr<T> held) : object(std::move(held)) {}
        std::unique_ptr<T> object;
    };
    [[noreturn]] static void missing(const char* type);

    std::vector<std::unique_ptr<Object>> m_objects;
    std::map<std::type_index, void*> m_shared;
};

} // namespace wordlark
