#include "tray_menu.h"

#include <QCursor>
#include <QIcon>

namespace wordlark {

TrayMenu::TrayMenu(Actions actions)
{
    QObject::connect(m_menu.addAction(QStringLiteral("Open Wordlark")), &QAction::triggered,
                     &m_menu, [open = std::move(actions.openPanel)] { open(); });
    QObject::connect(m_menu.addAction(QStringLiteral("Settings")), &QAction::triggered, &m_menu,
                     [settings = std::move(actions.showSettings)] { settings(); });
    m_menu.addSeparator();
    QObject::connect(m_menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &m_menu,
                     [quit = std::move(actions.quit)] { quit(); });

    m_icon.setIcon(QIcon(QStringLiteral(":/wordlark/wordlark.svg")));
    m_icon.setToolTip(QStringLiteral("Wordlark"));
    m_icon.setContextMenu(&m_menu);
    // A left click opens the same menu as a right click.
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_menu,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             m_menu.popup(QCursor::pos());
                     });
    m_icon.show();
}

} // namespace wordlark
