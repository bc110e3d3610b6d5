#include "app_controller.h"

#include "app_logger.h"
#include "clipboard_port.h"
#include "hot_key_service.h"
#include "keyword.h"
#include "main_queue_port.h"
#include "paste_service.h"
#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "prompt_file_store.h"
#include "prompt_run_service.h"
#include "shortcut_store.h"
#include "workspace_port.h"

#include <algorithm>
#include <cctype>

namespace wordlark {

std::shared_ptr<AppController> AppController::create(Windows windows)
{
    return std::shared_ptr<AppController>(new AppController(std::move(windows)));
}

AppController::AppController(Windows windows)
    : m_windows(std::move(windows)), m_hotKeyService(HotKeyService::create()),
      m_pasteService(PasteService::create())
{
}

void AppController::applicationDidFinishLaunching()
{
    AppLogger::shared().log("app launched");
    WorkspacePort& workspace = Platform::workspace();
    updateTargetApplication(workspace.frontmostApplication());

    const std::weak_ptr<AppController> weakSelf = weak_from_this();
    m_activationObserver = workspace.activations().add([weakSelf](const TargetApplication& app) {
        if (const auto self = weakSelf.lock())
            self->updateTargetApplication(app);
    });
    m_shortcutObserver = ShortcutStore::shortcutDidChange().add([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->shortcutDidChange();
    });
    // A shortcut edited in the settings file by hand: looked at once the
    // change is complete, since a recording writes its three keys one by one
    // and announces itself after them.
    m_preferenceObserver = Platform::preferences().changes().add([weakSelf](std::string_view key) {
        if (key != PreferenceKeys::shortcutKeyCode && key != PreferenceKeys::shortcutModifiers &&
            key != PreferenceKeys::shortcutName)
            return;
        Platform::mainQueue().post([weakSelf] {
            const auto self = weakSelf.lock();
            if (self && ShortcutStore().shortcut() != self->m_hotKeyService->shortcut())
                self->shortcutDidChange();
        });
    });
    m_hotKeyService->onPressed = [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->showCommandPanel();
    };
    registerStoredShortcut();
}

void AppController::registerStoredShortcut()
{
    const ShortcutStore store;
    const ShortcutOption shortcut = store.shortcut();
    if (const auto problem = store.storedProblem())
        AppLogger::shared().log("stored shortcut unusable: " + *problem + "; using " +
                                shortcut.name);
    m_hotKeyService->registerShortcut(shortcut);
}

const std::optional<HotKeyRefusal>& AppController::hotKeyRefusal() const
{
    return m_hotKeyService->refusal();
}

bool AppController::isOwnWindowClass(const std::optional<std::string>& windowClass)
{
    // X11 classes are "Wordlark"; Wayland app_ids name the launcher entry,
    // "wordlark".
    return windowClass && std::ranges::equal(*windowClass, ownWindowClass, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

void AppController::updateTargetApplication(const std::optional<TargetApplication>& application)
{
    // Wordlark shows its own windows in front; the target stays the window
    // the user worked in before.
    if (application && isOwnWindowClass(application->windowClass))
        return;
    m_targetApplication = application;
}

void AppController::shortcutDidChange()
{
    AppLogger::shared().log("shortcut changed: " + ShortcutStore().shortcut().name);
    registerStoredShortcut();
}

CommandPanelController& AppController::commandPanel()
{
    if (!m_commandPanelController)
        m_commandPanelController =
            std::make_unique<CommandPanelController>(m_windows.commandPanel, m_pasteService);
    return *m_commandPanelController;
}

void AppController::showCommandPanel()
{
    // A second press while the first waits is the same show.
    if (m_pendingShow)
        return;
    const std::weak_ptr<AppController> weakSelf = weak_from_this();
    m_pendingShow = Platform::workspace().whenReady([weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->m_pendingShow.reset();
            self->showReadyCommandPanel();
        }
    });
}

void AppController::showReadyCommandPanel()
{
    AppLogger::shared().log("show command panel");
    // Without a window manager nothing reports activations: the target is
    // whatever holds the keyboard now.
    WorkspacePort& workspace = Platform::workspace();
    if (!workspace.reportsActivations())
        updateTargetApplication(workspace.frontmostApplication());
    commandPanel().show(m_targetApplication);
}

std::optional<TargetApplication> AppController::commandTarget()
{
    // Asked afresh: the command runs from a terminal or a desktop's key
    // binding, whose window in front is the one meant, however late the
    // desktop's report of it comes.
    const std::optional<TargetApplication> front = Platform::workspace().frontmostApplication();
    if (front && isOwnWindowClass(front->windowClass))
        return m_targetApplication;
    return front;
}

void AppController::pasteFromCommandLine(const std::string& keyword, CommandReply reply)
{
    const Keyword trimmed(keyword);
    AppLogger::shared().log("paste command: " + trimmed.text());
    const std::optional<TargetApplication> target = commandTarget();
    // The panel left open would stand between the target and the keys.
    if (m_commandPanelController)
        m_commandPanelController->dismiss();
    const PromptRunService runService(m_pasteService);
    runService.prepare();
    auto loaded = runService.load(trimmed);
    if (const auto* failure = std::get_if<PromptRunService::Failure>(&loaded)) {
        reply(false, failure->message);
        return;
    }
    auto& prompt = std::get<PromptRunService::Prompt>(loaded);
    if (const auto failure = runService.checkTarget(target)) {
        reply(false, failure->message);
        return;
    }
    if (!PromptRunService::fieldNames(prompt).empty()) {
        AppLogger::shared().log("show command panel");
        commandPanel().showFields(*target, std::move(prompt));
        reply(true, "The panel asks for the fields of " + trimmed.text() +
                        ": fill them in, then press Return to paste.");
        return;
    }
    const std::string file = prompt.file.filename().string();
    if (Platform::clipboard().needsKeyboard()) {
        // Wayland takes a new clipboard only from a program with the serial
        // of a key the user pressed in one of its windows: the panel has the
        // keyword, and Return there pastes.
        AppLogger::shared().log("show command panel");
        commandPanel().showFor(target, trimmed.text(), "Press Return to paste " + file + ".", {});
        reply(true, "The panel shows " + trimmed.text() + ": press Return to paste it.");
        return;
    }
    AppLogger::shared().log("run succeeded: " + prompt.keyword);
    runService.paste(prompt, *target, PromptRunService::textToPaste(prompt, {}),
                     [reply, file](const std::optional<std::string>& dropped) {
                         if (dropped)
                             reply(false, "Not pasted (" + *dropped + "): " + file +
                                              " is on the clipboard to paste by hand.");
                         else
                             reply(true, "Pasted: " + file);
                     });
}

void AppController::savePromptFromClipboard(const std::string& keyword, CommandReply reply)
{
    const Keyword trimmed(keyword);
    AppLogger::shared().log("new prompt: " + trimmed.text());
    const auto save = [trimmed, reply] {
        const auto saved = PromptFileStore().create(
            trimmed, []() -> std::variant<std::string, PromptFileStore::Refusal> {
                std::optional<std::string> text = Platform::clipboard().readText();
                if (!text || text->empty())
                    return PromptFileStore::Refusal{"The clipboard holds no text."};
                if (text->size() > PromptReader::sizeLimit)
                    return PromptFileStore::Refusal{
                        "The clipboard's text is larger than a prompt may be (" +
                        std::to_string(PromptReader::sizeLimit / (1024 * 1024)) + " MiB)."};
                return std::move(*text);
            });
        if (const auto* refusal = std::get_if<PromptFileStore::Refusal>(&saved))
            reply(false, refusal->message);
        else
            reply(true, "Saved: " + std::get<std::filesystem::path>(saved).string());
    };
    if (!Platform::clipboard().needsKeyboard()) {
        save();
        return;
    }
    // Only the program with the keyboard is told what the clipboard holds:
    // the panel takes it for a moment and gives it back to the window in
    // front.
    AppLogger::shared().log("show command panel");
    commandPanel().showFor(commandTarget(), trimmed.text(), "Saving the clipboard…",
                           [this, save, reply](bool holdsKeyboard) {
                               if (!holdsKeyboard) {
                                   reply(false, "Not saved: the panel was closed first.");
                                   return;
                               }
                               save();
                               m_commandPanelController->cancel();
                           });
}

void AppController::showSettings()
{
    AppLogger::shared().log("show settings");
    if (!m_settingsWindow && m_windows.settings)
        m_settingsWindow = m_windows.settings();
    if (!m_settingsWindow)
        return;
    m_settingsWindow->centreOnPointerScreen();
    m_settingsWindow->bringToFront();
}

void AppController::applicationWillTerminate()
{
    if (m_commandPanelController)
        m_commandPanelController->dismiss();
}

} // namespace wordlark
