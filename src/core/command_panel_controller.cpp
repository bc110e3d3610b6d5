#include "command_panel_controller.h"

#include "platform.h"
#include "workspace_port.h"

#include <utility>

namespace wordlark {

CommandPanelController::CommandPanelController(const WindowFactory& makeWindow,
                                               std::shared_ptr<PasteService> pasteService)
    : m_model(std::move(pasteService)), m_window(makeWindow ? makeWindow(m_model) : nullptr)
{
    // The model and the window live inside the controller, so neither calls
    // back into one that is gone.
    m_model.setOnFinished([this] { dismiss(); });
    m_model.setOnCancelled([this] { cancel(); });
    if (m_window)
        m_window->setOnKeyboardChange([this] { keyboardMayHaveChanged(); });
}

void CommandPanelController::show(const std::optional<TargetApplication>& target)
{
    if (!m_window)
        return;
    dropKeyboardAction();
    m_model.reset();
    m_model.setTargetApplication(target);
    m_model.welcome();
    present();
}

void CommandPanelController::showFields(const TargetApplication& target,
                                        PromptRunService::Prompt prompt)
{
    if (!m_window)
        return;
    dropKeyboardAction();
    m_model.reset();
    m_model.setTargetApplication(target);
    m_model.setKeyword(prompt.keyword);
    m_model.fillIn(std::move(prompt));
    present();
}

void CommandPanelController::showFor(const std::optional<TargetApplication>& target,
                                     const std::string& keyword, const std::string& message,
                                     KeyboardAction action)
{
    if (!m_window) {
        if (action)
            action(false);
        return;
    }
    dropKeyboardAction();
    m_model.reset();
    m_model.setTargetApplication(target);
    m_model.setKeyword(keyword);
    m_model.setMessage(message);
    m_keyboardAction = std::move(action);
    present();
}

void CommandPanelController::present()
{
    m_model.prepareRun();
    m_window->centreOnPointerScreen();
    m_window->bringToFront();
    m_shown = true;
    // As a pager would ask: window managers that keep new windows from
    // taking the keyboard (focus-stealing prevention) grant such a request.
    const std::uint64_t id = m_window->windowId();
    if (id != 0)
        Platform::workspace().activate({.windowId = id, .processId = 0, .windowClass = {}});
    // Shown again while it holds the keyboard, nothing else will say so.
    if (!m_switched && Platform::workspace().holdsKeyboard(id)) {
        m_inputSourceService.switchToRomanInputSourceIfNeeded();
        m_switched = true;
    }
    if (m_keyboardAction && Platform::workspace().holdsKeyboard(id))
        std::exchange(m_keyboardAction, nullptr)(true);
}

void CommandPanelController::dropKeyboardAction()
{
    if (const KeyboardAction action = std::exchange(m_keyboardAction, nullptr))
        action(false);
}

void CommandPanelController::dismiss()
{
    m_shown = false;
    dropKeyboardAction();
    if (m_switched) {
        m_inputSourceService.restoreInputSourceIfNeeded();
        m_switched = false;
    }
    if (m_window)
        m_window->hide();
}

void CommandPanelController::cancel()
{
    // Who gets the keyboard after the panel is the desktop's choice, and sway
    // picks another floating window than the one the user came from. A panel
    // that held the keyboard hands it back to the target itself.
    WorkspacePort& workspace = Platform::workspace();
    const bool heldKeyboard = m_window && workspace.holdsKeyboard(m_window->windowId());
    dismiss();
    const auto& target = m_model.targetApplication();
    if (heldKeyboard && target && workspace.isOpen(*target))
        workspace.activate(*target);
}

void CommandPanelController::keyboardMayHaveChanged()
{
    if (!m_shown)
        return;
    // Asked of the desktop itself: the toolkit may not have heard yet, or
    // have missed it.
    if (Platform::workspace().holdsKeyboard(m_window->windowId())) {
        if (m_model.message() == withoutKeyboardMessage) {
            m_model.setMessage({});
            m_model.welcome();
        }
        if (!m_switched) {
            m_inputSourceService.switchToRomanInputSourceIfNeeded();
            m_switched = true;
        }
        if (m_keyboardAction)
            std::exchange(m_keyboardAction, nullptr)(true);
        return;
    }
    if (m_switched) {
        m_inputSourceService.restoreInputSourceIfNeeded();
        m_switched = false;
    }
    // Without the keyboard nothing else the panel says can be acted on.
    if (m_model.message().empty() || m_model.showsWelcome())
        m_model.setMessage(std::string(withoutKeyboardMessage));
}

} // namespace wordlark
