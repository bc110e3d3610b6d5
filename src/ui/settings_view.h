#pragma once

#include "deferred_update.h"
#include "settings_model.h"
#include "subscription.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace wordlark {

class ElidedLabel;
class HotKeyService;
class ShortcutRecorderModel;

// The settings form: prompt folder, shortcut, accessibility status, the Roman
// input switch, filling in prompts' fields, giving the clipboard back, the log and starting at
// login. Bound rows follow the stored preferences (the autostart entry for the last one); nothing
// is written until the user changes a control.
class SettingsView : public QWidget {
public:
    // Asks the user for one folder; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent)>;

    // The hot key service, when given, lets the shortcut row tell whether
    // the shortcut works.
    explicit SettingsView(FolderChooser chooseFolder = {}, QWidget* parent = nullptr,
                          HotKeyService* hotKey = nullptr);
    ~SettingsView() override;

    ShortcutRecorderModel& shortcutRecorder() const { return *m_shortcutRecorder; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void choosePromptFolder();
    void showAbout();
    void toggleRecording();
    void toggleDesktopShortcut();
    void checkAccessibility();
    void refresh();
    void setStartsAtLogin(bool enabled);
    // The switch as the autostart entry is now, with a reason when a change failed.
    void showStartAtLogin(const QString& failure = {});

    FolderChooser m_chooseFolder;
    SettingsModel m_settings;
    std::shared_ptr<ShortcutRecorderModel> m_shortcutRecorder;
    bool m_accessibilityTrusted = false;

    ElidedLabel* m_folderLabel;
    QLabel* m_shortcutLabel;
    QPushButton* m_recordButton;
    // Adds the shortcut to the desktop or removes it, where the desktop
    // keeps it (GNOME); hidden elsewhere.
    QPushButton* m_desktopShortcutButton;
    // Why the desktop's shortcut could not be changed.
    QLabel* m_shortcutMessage;
    QLabel* m_accessibilityLabel;
    // What the user still has to do, where the desktop says.
    QLabel* m_accessibilityAdvice;
    QCheckBox* m_romanInputToggle;
    // Why the switch does nothing on this desktop; hidden where it works.
    QLabel* m_romanInputNote;
    QCheckBox* m_fillInToggle;
    QCheckBox* m_restoreClipboardToggle;
    // Why the clipboard cannot be given back here; hidden where it can.
    QLabel* m_restoreClipboardNote;
    QCheckBox* m_loggingToggle;
    QCheckBox* m_startAtLoginToggle = nullptr;
    QLabel* m_startAtLoginMessage = nullptr;

    DeferredUpdate m_deferredRefresh;
    Subscription m_settingsObserver;
    Subscription m_recorderObserver;
    Subscription m_shortcutObserver;
};

} // namespace wordlark
