#pragma once

#include "accessibility_port.h"
#include "clipboard_port.h"
#include "clipboard_snapshot_port.h"
#include "file_opener_port.h"
#include "handler_chain.h"
#include "hot_key_port.h"
#include "key_monitor_port.h"
#include "keystroke_port.h"
#include "main_queue_port.h"
#include "notification_port.h"
#include "synchronous_input_source.h"
#include "workspace_port.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wordlark::test {

// Fakes of core's ports: they record what core asked and answer what the
// test set up.

class FakeClipboard final : public ClipboardPort {
public:
    void setText(std::string_view text) override
    {
        this->text = std::string(text);
        ownedByWordlark = true;
        ++writes;
    }
    void setSelectionText(std::string_view text) override { selection = std::string(text); }
    ObserverList<const ClipboardRead&>& reads() override { return m_reads; }
    // What was set last, by Wordlark or, in a test, by another program.
    std::optional<std::string> readText() override { return text; }
    std::optional<std::string> readSelectionText() override { return selection; }
    bool needsKeyboard() override { return keyboardNeeded; }

    // Another program takes the text.
    void read(std::optional<std::uint64_t> readerWindow = std::nullopt)
    {
        m_reads.notify({.readerWindow = readerWindow});
    }
    // Another program puts this text on the clipboard, as the user's copying
    // does.
    void copyElsewhere(std::string_view copied)
    {
        text = std::string(copied);
        ownedByWordlark = false;
    }

    std::optional<std::string> text;
    // Whether what the clipboard holds was put there by Wordlark.
    bool ownedByWordlark = false;
    std::optional<std::string> selection;
    int writes = 0;
    // As on Wayland.
    bool keyboardNeeded = false;

private:
    ObserverList<const ClipboardRead&> m_reads;
};

// Reads and offers the fake clipboard's content in every format: a read
// waits for answer() (or fail()), as a real owner answers later.
class FakeClipboardSnapshot final : public ClipboardSnapshotPort {
public:
    explicit FakeClipboardSnapshot(FakeClipboard& clipboard) : m_clipboard(clipboard) {}

    Subscription read(Done done) override
    {
        ++reads;
        m_pending = std::make_shared<Done>(std::move(done));
        return Subscription([weak = std::weak_ptr<Done>(m_pending)] {
            if (const auto pending = weak.lock())
                *pending = nullptr;
        });
    }
    void offer(const ClipboardSnapshot& snapshot) override
    {
        offered.push_back(snapshot);
        m_clipboard.ownedByWordlark = true;
    }
    bool ownsClipboard() override { return m_clipboard.ownedByWordlark; }
    std::string unavailableReason() override { return reason; }

    // The owner has answered every format: the read ends with them.
    void answer(const ClipboardSnapshot& snapshot) { finish(snapshot); }
    // The owner did not answer in time.
    void fail() { finish(std::nullopt); }
    // Whether a read waits for its answer.
    bool isReading() const { return m_pending && *m_pending; }

    int reads = 0;
    std::vector<ClipboardSnapshot> offered;
    // Set as on a desktop where the clipboard cannot be given back.
    std::string reason;

private:
    void finish(std::optional<ClipboardSnapshot> snapshot)
    {
        const auto pending = std::exchange(m_pending, nullptr);
        if (!pending || !*pending)
            return;
        // Taken out first: the read's end may end its subscription.
        const Done done = std::exchange(*pending, nullptr);
        done(std::move(snapshot));
    }

    FakeClipboard& m_clipboard;
    std::shared_ptr<Done> m_pending;
};

class FakeAccessibility final : public AccessibilityPort {
public:
    bool isTrusted(bool prompt) override
    {
        prompts.push_back(prompt);
        return trusted;
    }
    std::string advice() override { return adviceText; }

    bool trusted = true;
    std::string adviceText;
    std::vector<bool> prompts;
};

class FakeWorkspace final : public WorkspacePort {
public:
    std::optional<TargetApplication> frontmostApplication() override { return frontmost; }
    bool isActive(const TargetApplication& target) override
    {
        return frontmost && frontmost->windowId == target.windowId;
    }
    bool isOpen(const TargetApplication& target) override
    {
        return !closedWindow || *closedWindow != target.windowId;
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
    bool holdsKeyboard(std::uint64_t windowId) override { return keyboardWindow == windowId; }
    bool tellsWindowClasses() override { return classesTold; }
    // Tells a program by its window alone.
    bool belongsToTarget(const TargetApplication& target, std::uint64_t windowId) override
    {
        return windowId == target.windowId;
    }
    Subscription whenCaughtUp(const TargetApplication&, std::function<void()> done) override
    {
        if (catchUpAtOnce) {
            done();
            return {};
        }
        m_catchUp = std::make_shared<std::function<void()>>(std::move(done));
        return Subscription([weak = std::weak_ptr<std::function<void()>>(m_catchUp)] {
            if (const auto pending = weak.lock())
                *pending = nullptr;
        });
    }
    // The target answers what catching up waits for.
    void catchUp()
    {
        if (const auto pending = std::exchange(m_catchUp, nullptr); pending && *pending)
            (*pending)();
    }
    Subscription whenReady(std::function<void()> done) override
    {
        if (ready) {
            done();
            return {};
        }
        return m_readiness.add(std::move(done));
    }
    // The desktop has told the window in front, in a report of its own first.
    void becomeReady(const std::optional<TargetApplication>& front)
    {
        if (front)
            reportActivation(*front);
        ready = true;
        m_readiness.notify();
    }

    // What the desktop does when an application comes to the front.
    void reportActivation(const TargetApplication& application)
    {
        frontmost = application;
        m_activations.notify(application);
    }

    std::optional<TargetApplication> frontmost;
    // The window that holds the keyboard focus.
    std::uint64_t keyboardWindow = 0;
    bool acceptActivation = true;
    // A window that was closed.
    std::optional<std::uint64_t> closedWindow;
    bool windowManagerRunning = true;
    // False as under mutter, which tells no window's class.
    bool classesTold = true;
    // False: the target catches up only when catchUp() says so.
    bool catchUpAtOnce = true;
    // False while the desktop has not yet told the window in front.
    bool ready = true;
    // Reports the activation from inside activate(), as X11 does without a
    // window manager.
    bool reportInsideActivate = false;
    std::vector<TargetApplication> activationRequests;

private:
    ObserverList<const TargetApplication&> m_activations;
    std::shared_ptr<std::function<void()>> m_catchUp;
    ObserverList<> m_readiness;
};

class FakeKeystroke final : public KeystrokePort {
public:
    PasteChord typeableChord(PasteChord wanted) override
    {
        return withoutLatinV ? PasteChord::shiftInsert : wanted;
    }
    void sendPaste(PasteChord chord) override
    {
        ++pastes;
        chords.push_back(chord);
        if (onPaste)
            onPaste();
    }

    int pastes = 0;
    std::vector<PasteChord> chords;
    // A keymap in which no key types a Latin v.
    bool withoutLatinV = false;
    std::function<void()> onPaste;
};

class FakeMainQueue final : public MainQueuePort {
public:
    void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    Subscription postAfter(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        const auto timer = std::make_shared<Timer>(Timer{now + delay, std::move(task)});
        m_timers.push_back(timer);
        return Subscription([weakTimer = std::weak_ptr<Timer>(timer)] {
            if (const auto cancelled = weakTimer.lock())
                cancelled->task = nullptr;
        });
    }

    // Lets time pass: runs every delayed task that falls due, in the order
    // of their due times.
    void advance(std::chrono::milliseconds duration)
    {
        const auto end = now + duration;
        while (true) {
            std::erase_if(m_timers, [](const auto& timer) { return !timer->task; });
            const auto next =
                std::min_element(m_timers.begin(), m_timers.end(),
                                 [](const auto& a, const auto& b) { return a->due < b->due; });
            if (next == m_timers.end() || (*next)->due > end)
                break;
            const auto timer = *next;
            m_timers.erase(next);
            now = timer->due;
            std::exchange(timer->task, nullptr)();
        }
        now = end;
    }
    // Delayed tasks still to come.
    std::size_t pendingTimers() const
    {
        return static_cast<std::size_t>(
            std::count_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->task; }));
    }

    // Runs what is queued now, as the event loop's next turn would.
    void runPending()
    {
        auto batch = std::move(tasks);
        tasks.clear();
        for (auto& task : batch)
            task();
    }

    std::deque<std::function<void()>> tasks;
    std::chrono::milliseconds now{0};

private:
    struct Timer {
        std::chrono::milliseconds due;
        std::function<void()> task;
    };
    std::vector<std::shared_ptr<Timer>> m_timers;
};

class FakeNotifications final : public NotificationPort {
public:
    struct Notification {
        std::string summary;
        std::string body;
        bool operator==(const Notification&) const = default;
    };
    void notify(const std::string& summary, const std::string& body) override
    {
        shown.push_back({summary, body});
    }

    std::vector<Notification> shown;
};

class FakeFileOpener final : public FileOpenerPort {
public:
    void open(const std::string& path) override { opened.push_back(path); }

    std::vector<std::string> opened;
};

// Answers at once, or, with answerLater, when answer() says so, as an input
// method framework does.
class FakeInputSource final : public SynchronousInputSource {
public:
    Subscription readSources(SourcesHandler done) override
    {
        if (!answerLater)
            return SynchronousInputSource::readSources(std::move(done));
        m_pendingRead = std::make_shared<SourcesHandler>(std::move(done));
        return Subscription([weak = std::weak_ptr<SourcesHandler>(m_pendingRead)] {
            if (const auto pending = weak.lock())
                *pending = nullptr;
        });
    }
    // The framework's answer to a read still waiting.
    void answer()
    {
        const auto pending = std::exchange(m_pendingRead, nullptr);
        if (pending && *pending)
            static_cast<void>(SynchronousInputSource::readSources(*pending));
    }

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

    std::string unavailableReason() override { return reason; }

    std::vector<Source> sources;
    std::optional<SourceId> current;
    std::string reason;
    std::vector<SourceId> selections;
    std::function<void(const SourceId&)> onSelect;
    bool answerLater = false;

private:
    std::shared_ptr<SourcesHandler> m_pendingRead;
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

// A desktop's own shortcut for Wordlark (as GNOME's custom shortcuts):
// bound to a combination or not.
class FakeDesktopShortcut final : public DesktopShortcutPort {
public:
    struct Combination {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        bool operator==(const Combination&) const = default;
    };

    // The desktop answers at once.
    std::string desktopName() const override { return "GNOME"; }
    void readBound(std::function<void(bool)> done) override { done(bound.has_value()); }
    void bind(std::uint32_t keyCode, std::uint32_t modifiers, Done done) override
    {
        if (!failure)
            bound = Combination{keyCode, modifiers};
        done(failure);
    }
    void remove(Done done) override
    {
        if (!failure)
            bound.reset();
        done(failure);
    }

    std::optional<Combination> bound;
    // Makes every change fail, for this reason.
    std::optional<std::string> failure;
};

// Answers at once, or, with answerLater, when answer() says so, as a
// desktop portal does; changeOutcome() is the desktop changing its answer
// later (the user rebinding the key in the desktop's own settings).
class FakeHotKey final : public SynchronousHotKey {
public:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        std::function<void()> onPressed;
    };

    Subscription registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                std::function<void()> onPressed, OutcomeHandler onOutcome) override
    {
        auto pending = std::make_shared<Pending>();
        pending->onOutcome = std::move(onOutcome);
        m_pending = pending;
        const auto told = [weakPending = std::weak_ptr<Pending>(pending)](const Outcome& outcome) {
            if (const auto pending = weakPending.lock())
                pending->onOutcome(outcome);
        };
        if (!answerLater) {
            pending->granted =
                SynchronousHotKey::registerHotKey(keyCode, modifiers, std::move(onPressed), told);
        } else {
            pending->answer = [this, pending = pending.get(), keyCode, modifiers,
                               onPressed = std::move(onPressed), told] {
                pending->granted =
                    SynchronousHotKey::registerHotKey(keyCode, modifiers, onPressed, told);
            };
        }
        return Subscription([pending] { pending->granted.reset(); });
    }

    // The desktop's answer to the registration still waiting for one.
    void answer()
    {
        if (const auto pending = m_pending.lock(); pending && pending->answer)
            std::exchange(pending->answer, nullptr)();
    }
    // The desktop tells the last registration something new.
    void changeOutcome(const Outcome& outcome)
    {
        if (const auto pending = m_pending.lock())
            pending->onOutcome(outcome);
    }

    Result registerNow(std::uint32_t keyCode, std::uint32_t modifiers,
                       std::function<void()> onPressed) override
    {
        m_state->calls.push_back("register " + std::to_string(keyCode) + " " +
                                 std::to_string(modifiers));
        if (onRegister)
            onRegister();
        if (refusal)
            return *refusal;
        // The desktop presses its own shortcut: granted while it is bound
        // and follows the combination.
        if (desktop != nullptr) {
            if (!desktop->bound || desktop->failure)
                return HotKeyRefusal::setInCompositor;
            desktop->bound = FakeDesktopShortcut::Combination{keyCode, modifiers};
            return Subscription();
        }
        const std::uint64_t id = ++m_state->lastId;
        m_state->registered.emplace(id, Registration{keyCode, modifiers, std::move(onPressed)});
        // Like the real one, a registration may outlive the port.
        return Subscription([weakState = std::weak_ptr<State>(m_state), id] {
            if (const auto state = weakState.lock()) {
                state->registered.erase(id);
                state->calls.push_back("unregister " + std::to_string(id));
            }
        });
    }

    std::optional<std::string> compositorBinding(std::uint32_t keyCode,
                                                 std::uint32_t modifiers) override
    {
        if (!compositorCommand)
            return std::nullopt;
        return "bind " + std::to_string(keyCode) + " " + std::to_string(modifiers) + " " +
               *compositorCommand;
    }

    DesktopShortcutPort* desktopShortcut() override { return desktop; }

    // A press of each registered combination, as the platform's event
    // dispatch would report it.
    void press()
    {
        const auto current = m_state->registered;
        for (const auto& entry : current)
            entry.second.onPressed();
    }

    const std::map<std::uint64_t, Registration>& registered() const { return m_state->registered; }
    const std::vector<std::string>& calls() const { return m_state->calls; }

    // Makes the desktop refuse every combination, for this reason.
    std::optional<HotKeyRefusal> refusal;
    // Makes global keys the compositor's, bound to this command.
    std::optional<std::string> compositorCommand;
    // Makes the key a shortcut the desktop keeps.
    FakeDesktopShortcut* desktop = nullptr;
    std::function<void()> onRegister;
    bool answerLater = false;

private:
    struct Pending {
        OutcomeHandler onOutcome;
        std::function<void()> answer;
        Subscription granted;
    };
    std::weak_ptr<Pending> m_pending;

    struct State {
        std::map<std::uint64_t, Registration> registered;
        std::vector<std::string> calls;
        std::uint64_t lastId = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class FakeKeyMonitor final : public KeyMonitorPort {
public:
    Subscription addLocalMonitor(Handler handler) override
    {
        if (!giveMonitors) {
            m_calls->push_back("add (none)");
            return {};
        }
        const std::string number = std::to_string(++m_lastNumber);
        m_calls->push_back("add " + number);
        auto monitor = std::make_shared<Subscription>(m_monitors.add(
            [handler = std::move(handler)](const KeyDownEvent& event) { return !handler(event); }));
        return Subscription([monitor, calls = m_calls, number] {
            monitor->reset();
            calls->push_back("remove " + number);
        });
    }

    // A key press in one of the application's windows; returns whether it
    // goes on to the window.
    bool keyDown(const KeyDownEvent& event) { return !m_monitors.dispatch(event); }
    std::size_t monitorCount() const { return m_monitors.size(); }
    const std::vector<std::string>& calls() const { return *m_calls; }

    bool giveMonitors = true;

private:
    HandlerChain<const KeyDownEvent&> m_monitors;
    std::shared_ptr<std::vector<std::string>> m_calls =
        std::make_shared<std::vector<std::string>>();
    int m_lastNumber = 0;
};

} // namespace wordlark::test
