/*
 * Gives the settings a single front over preferences, services and stores, and keeps no copy of
 * any value, so each getter asks afresh. Most setters write one preference key, while the login
 * and desktop shortcut settings go to the store or service in charge of them. The hot key service
 * may be absent, and each method that uses it has an answer for that case.
 */
#include "settings_model.h"

#include "accessibility_permission_service.h"
#include "app_logger.h"
#include "clipboard_restore_service.h"
#include "hot_key_service.h"
#include "input_source_port.h"
#include "input_source_service.h"
#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "prompt_folder_store.h"
#include "prompt_run_service.h"
#include "shortcut_store.h"

namespace wordlark {

std::string SettingsModel::promptFolderPath() const
{
    // This is the folder the store settles on, the same one prompts are loaded from, and not the
    // raw preference text. The setter below saves its text without checking it.
    return PromptFolderStore().folder().string();
}

void SettingsModel::setPromptFolderPath(std::string_view path)
{
    Platform::preferences().setString(PreferenceKeys::promptFolderPath, path);
}

bool SettingsModel::switchesToRomanInput() const
{
    return InputSourceService::isEnabled();
}

void SettingsModel::setSwitchesToRomanInput(bool enabled)
{
    Platform::preferences().setBool(PreferenceKeys::switchToRomanInputSource, enabled);
}

std::string SettingsModel::romanInputUnavailableReason() const
{
    return Platform::inputSource().unavailableReason();
}

bool SettingsModel::fillsInFields() const
{
    // Asks the run service and not the key itself, so that a setting never stored shows as on here
    // too, just as it acts when a prompt is loaded.
    return PromptRunService::fillsInFields();
}

void SettingsModel::setFillsInFields(bool enabled)
{
    Platform::preferences().setBool(PreferenceKeys::fillInFields, enabled);
}

bool SettingsModel::restoresClipboard() const
{
    return ClipboardRestoreService::isEnabled();
}

void SettingsModel::setRestoresClipboard(bool enabled)
{
    Platform::preferences().setBool(PreferenceKeys::restoreClipboard, enabled);
}

std::string SettingsModel::restoreClipboardUnavailableReason() const
{
    return ClipboardRestoreService::unavailableReason();
}

bool SettingsModel::loggingEnabled() const
{
    return AppLogger::shared().isEnabled();
}

void SettingsModel::setLoggingEnabled(bool enabled)
{
    if (enabled) {
        // The order differs between the branches so that both messages are logged while the
        // preference is on: after switching on, but before switching off.
        Platform::preferences().setBool(PreferenceKeys::loggingEnabled, true);
        AppLogger::shared().log("logging enabled");
    } else {
        AppLogger::shared().log("logging disabled");
        Platform::preferences().setBool(PreferenceKeys::loggingEnabled, false);
    }
}

bool SettingsModel::accessibilityTrusted(bool prompt) const
{
    return AccessibilityPermissionService().isTrusted(prompt);
}

std::string SettingsModel::accessibilityAdvice() const
{
    return AccessibilityPermissionService().advice();
}

bool SettingsModel::startsAtLogin() const
{
    return AutostartStore().isEnabled();
}

AutostartStore::Result SettingsModel::setStartsAtLogin(bool enabled)
{
    return AutostartStore().setEnabled(enabled);
}

std::optional<std::string> SettingsModel::shortcutProblem() const
{
    const ShortcutStore store;
    // A stored shortcut that cannot be used is reported first, and even without a hot key service.
    // The message names the shortcut the store gives in its place.
    if (const auto stored = store.storedProblem())
        return "The settings file's shortcut cannot be used (" + *stored +
               "): " + store.shortcut().name + " instead. Record another shortcut.";
    if (m_hotKey == nullptr)
        return std::nullopt;
    const auto problem = m_hotKey->problem();
    if (!problem)
        return std::nullopt;
    // Another combination would help only where the desktop refused this one.
    if (!m_hotKey->refusal() || m_hotKey->refusal() == HotKeyRefusal::setInCompositor)
        return problem;
    // Reached only for a refusal other than setInCompositor; a problem without a refusal has been
    // returned above without this advice.
    return *problem + ". Record another shortcut.";
}

std::optional<std::string> SettingsModel::desktopShortcutName() const
{
    return m_hotKey == nullptr ? std::nullopt : m_hotKey->desktopShortcutName();
}

bool SettingsModel::desktopShortcutBound() const
{
    // The name is empty when there is no hot key service, so this first test also guards the
    // pointer used after it.
    return desktopShortcutName() && m_hotKey->isActive();
}

void SettingsModel::setDesktopShortcutBound(bool bound, DesktopShortcutPort::Done done)
{
    if (m_hotKey == nullptr)
        done("no hot key service");
    else
        m_hotKey->setDesktopShortcutBound(bound, std::move(done));
}

void SettingsModel::recheckDesktopShortcut()
{
    if (m_hotKey != nullptr)
        m_hotKey->recheckDesktopShortcut();
}

ObserverList<>* SettingsModel::shortcutOutcomes() const
{
    // Null when there is no hot key service, so callers must check before they observe it.
    return m_hotKey == nullptr ? nullptr : &m_hotKey->outcomeDidChange();
}

ObserverList<std::string_view>& SettingsModel::changes() const
{
    // This is the preferences' own list, so observers hear of changes there and not of the login
    // setting, which is written through AutostartStore.
    return Platform::preferences().changes();
}

} // namespace wordlark
