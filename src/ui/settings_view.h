#pragma once

#include "deferred_update.h"
#include "observer_list.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QCheckBox;
class QLabel;
class QPushButton;

namespace wordlark {

class ElidedLabel;
class ShortcutRecorderModel;

// The settings form: prompt folder, shortcut, accessibility status, the Roman
// input switch and the log. Bound rows follow the stored preferences; nothing
// is written until the user changes a control.
class SettingsView : public QWidget {
public:
    // Asks the user for one folder; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(QWidget* parent)>;

    explicit SettingsView(FolderChooser chooseFolder = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    ShortcutRecorderModel& shortcutRecorder() const { return *m_shortcutRecorder; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void choosePromptFolder();
    void showAbout();
    void toggleRecording();
    void checkAccessibility();
    void setLoggingEnabled(bool enabled);
    void setRomanInput(bool enabled);
    void refresh();

    FolderChooser m_chooseFolder;
    std::shared_ptr<ShortcutRecorderModel> m_shortcutRecorder;
    // Shown while nothing is stored, as read when the form was built.
    QString m_defaultPromptFolderPath;
    bool m_defaultLoggingEnabled = false;
    bool m_defaultRomanInput = true;
    bool m_accessibilityTrusted = false;

    ElidedLabel* m_folderLabel;
    QLabel* m_shortcutLabel;
    QPushButton* m_recordButton;
    QLabel* m_accessibilityLabel;
    QCheckBox* m_romanInputToggle;
    QCheckBox* m_loggingToggle;

    ObserverList<std::string_view>::Id m_preferencesObserver = 0;
    ObserverList<>::Id m_recorderObserver = 0;
    DeferredUpdate m_deferredRefresh;
};

} // namespace wordlark
