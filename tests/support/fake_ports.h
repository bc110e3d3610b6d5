#pragma once

#include "accessibility_port.h"
#include "clipboard_port.h"
#include "file_opener_port.h"
#include "input_source_port.h"
#include "keystroke_port.h"
#include "main_queue_port.h"
#include "workspace_port.h"

#include <deque>
#include <functional>
#include <map>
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

} // namespace wordlark::test
