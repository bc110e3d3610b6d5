#pragma once

#include "accessibility_port.h"
#include "clipboard_port.h"
#include "file_opener_port.h"
#include "hot_key_port.h"
#include "input_source_port.h"
#include "key_monitor_port.h"
#include "keystroke_port.h"
#include "main_queue_port.h"
#include "workspace_port.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

// Fakes of core's ports: they record what core asked and answer what the
// test set up.

class FakeClipboard final : public ClipboardPort {
public:
    void setText(std::string_view text) override
    {
        this->text = std::string(text);
        ++writes;
    }

    std::optional<std::string> text;
    int writes = 0;
};

class FakeAccessibility final : public AccessibilityPort {
public:
    bool isTrusted(bool prompt) override
    {
        prompts.push_back(prompt);
        return trusted;
    }

    bool trusted = true;
    std::vector<bool> prompts;
};

class FakeWorkspace final : public WorkspacePort {
public:
    std::optional<TargetApplication> frontmostApplication() override { return frontmost; }
    bool isActive(const TargetApplication& target) override
    {
        return frontmost && frontmost->windowId == target.windowId;
    }
    bool activate(const TargetApplication& target) override
    {
        activationRequests.push_back(target);
        if (acceptActivation && reportInsideActivate)
            reportActivation(target);
        return acceptActivation;
    }
    ObserverList<const TargetApplication&>& activations() override { return m_activations; }
    bool reportsActivations() override { return windowManagerRunning; }

    // What the desktop does when an application comes to the front.
    void reportActivation(const TargetApplication& application)
    {
        frontmost = application;
        m_activations.notify(application);
    }

    std::optional<TargetApplication> frontmost;
    bool acceptActivation = true;
    bool windowManagerRunning = true;
    // Reports the activation from inside activate(), as X11 does without a
    // window manager.
    bool reportInsideActivate = false;
    std::vector<TargetApplication> activationRequests;

private:
    ObserverList<const TargetApplication&> m_activations;
};

class FakeKeystroke final : public KeystrokePort {
public:
    void sendPaste() override
    {
        ++pastes;
        if (onPaste)
            onPaste();
    }

    int pastes = 0;
    std::function<void()> onPaste;
};

class FakeMainQueue final : public MainQueuePort {
public:
    void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }

    // Runs what is queued now, as the event loop's next turn would.
    void runPending()
    {
        auto batch = std::move(tasks);
        tasks.clear();
        for (auto& task : batch)
            task();
    }

    std::deque<std::function<void()>> tasks;
};

class FakeFileOpener final : public FileOpenerPort {
public:
    void open(const std::string& path) override { opened.push_back(path); }

    std::vector<std::string> opened;
};

class FakeInputSource final : public InputSourcePort {
public:
    struct Source {
        SourceId id;
        bool asciiCapable = false;
        bool selectCapable = true;
    };

    std::optional<SourceId> currentSource() override { return current; }
    std::vector<SourceId> enabledSources() override
    {
        std::vector<SourceId> ids;
        for (const auto& source : sources)
            ids.push_back(source.id);
        return ids;
    }
    bool isAsciiCapable(const SourceId& id) override { return find(id).asciiCapable; }
    bool isSelectCapable(const SourceId& id) override { return find(id).selectCapable; }
    void select(const SourceId& id) override
    {
        selections.push_back(id);
        current = id;
        if (onSelect)
            onSelect(id);
    }

    std::vector<Source> sources;
    std::optional<SourceId> current;
    std::vector<SourceId> selections;
    std::function<void(const SourceId&)> onSelect;

private:
    const Source& find(const SourceId& id) const
    {
        static const Source none;
        for (const auto& source : sources) {
            if (source.id == id)
                return source;
        }
        return none;
    }
};

class FakeHotKey final : public HotKeyPort {
public:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
    };

    HandlerRef installHandler(std::function<void()> handler) override
    {
        const HandlerRef ref = ++m_lastRef;
        handlers.emplace(ref, std::move(handler));
        calls.push_back("install handler " + std::to_string(ref));
        return ref;
    }
    void removeHandler(HandlerRef handler) override
    {
        handlers.erase(handler);
        calls.push_back("remove handler " + std::to_string(handler));
    }
    std::optional<HotKeyRef> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                            std::uint32_t signature, std::uint32_t id) override
    {
        calls.push_back("register " + std::to_string(keyCode) + " " + std::to_string(modifiers));
        if (onRegister)
            onRegister();
        if (refuse)
            return std::nullopt;
        const HotKeyRef ref = ++m_lastRef;
        registered.emplace(ref, Registration{keyCode, modifiers, signature, id});
        return ref;
    }
    void unregisterHotKey(HotKeyRef hotKey) override
    {
        registered.erase(hotKey);
        calls.push_back("unregister " + std::to_string(hotKey));
    }

    // A press of a registered combination: every installed handler is called,
    // as the platform's event dispatch would.
    void press()
    {
        if (registered.empty())
            return;
        const auto current = handlers;
        for (const auto& entry : current)
            entry.second();
    }

    std::map<HandlerRef, std::function<void()>> handlers;
    std::map<HotKeyRef, Registration> registered;
    std::vector<std::string> calls;
    // Makes the system refuse every combination.
    bool refuse = false;
    std::function<void()> onRegister;

private:
    std::uint64_t m_lastRef = 0;
};

class FakeKeyMonitor final : public KeyMonitorPort {
public:
    std::optional<Token> addLocalMonitor(Handler handler) override
    {
        if (!giveTokens) {
            calls.push_back("add (no token)");
            return std::nullopt;
        }
        const Token token = ++m_lastToken;
        monitors.emplace(token, std::make_shared<Handler>(std::move(handler)));
        calls.push_back("add " + std::to_string(token));
        return token;
    }
    void removeMonitor(Token token) override
    {
        monitors.erase(token);
        calls.push_back("remove " + std::to_string(token));
    }

    // A key press in one of the application's windows; returns whether it
    // goes on to the window.
    bool keyDown(const KeyDownEvent& event)
    {
        const auto current = monitors;
        for (const auto& entry : current) {
            if (!(*entry.second)(event))
                return false;
        }
        return true;
    }

    std::map<Token, std::shared_ptr<Handler>> monitors;
    std::vector<std::string> calls;
    bool giveTokens = true;

private:
    Token m_lastToken = 0;
};

} // namespace wordlark::test
