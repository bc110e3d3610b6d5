#include "tray_menu.h"

#include <QBuffer>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>

namespace wordlark {

namespace {

// Tray icons are drawn at these sizes; each is rendered from the SVG rather
// than scaled from another.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};

// The one-colour icon with its text colour set to the given one, as a
// desktop does with the current colour scheme.
QIcon symbolicIcon(const QColor& colour)
{
    QFile file(QStringLiteral(":/wordlark/wordlark-symbolic.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression textColour(
        QStringLiteral(R"((\.ColorScheme-Text\s*\{\s*color\s*:\s*)#[0-9A-Fa-f]+)"));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(textColour, QStringLiteral("\\1") + colour.name());
    QByteArray svg = text.toUtf8();

    QIcon icon;
    for (const int size : iconSizes) {
        QBuffer buffer(&svg);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Calls back when the application's palette changes (a light or dark
// scheme chosen on the desktop). A child of the object it serves.
class PaletteWatcher final : public QObject {
public:
    PaletteWatcher(QObject* parent, std::function<void()> changed)
        : QObject(parent), m_changed(std::move(changed))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every widget hears of the change too; the application once.
        if (event->type() == QEvent::ApplicationPaletteChange &&
            watched == QCoreApplication::instance())
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

} // namespace

void TrayMenu::setShortcutProblem(const std::optional<std::string>& problem)
{
    m_icon.setToolTip(problem ? QStringLiteral("Wordlark\n") + QString::fromStdString(*problem)
                              : QStringLiteral("Wordlark"));
}

TrayMenu::TrayMenu(Actions actions)
{
    QObject::connect(m_menu.addAction(QStringLiteral("Open Wordlark")), &QAction::triggered,
                     &m_menu, [open = std::move(actions.openPanel)] { open(); });
    QObject::connect(m_menu.addAction(QStringLiteral("Settings")), &QAction::triggered, &m_menu,
                     [settings = std::move(actions.showSettings)] { settings(); });
    m_menu.addSeparator();
    QObject::connect(m_menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &m_menu,
                     [quit = std::move(actions.quit)] { quit(); });

    updateIcon();
    new PaletteWatcher(&m_menu, [this] { updateIcon(); });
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

void TrayMenu::updateIcon()
{
    m_icon.setIcon(symbolicIcon(QGuiApplication::palette().color(QPalette::WindowText)));
}

} // namespace wordlark
