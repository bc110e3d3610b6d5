/*
 * Shows a modal message box with the program's version: show() chooses the version text, has
 * makeBox() assemble the box and waits in exec().
 */
#include "about_panel.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

#ifndef WORDLARK_VERSION
#define WORDLARK_VERSION ""
#endif

namespace wordlark {

QString AboutPanel::versionText()
{
    // QStringLiteral takes only a string literal, so the build must define the macro with its
    // quotes.
    return versionText(QStringLiteral(WORDLARK_VERSION));
}

QString AboutPanel::versionText(const QString& builtVersion)
{
    return builtVersion.isEmpty() ? QStringLiteral("Development") : builtVersion;
}

QString AboutPanel::informativeText(const QString& version)
{
    return QStringLiteral("Version ") + version +
           QStringLiteral("\n\nWordlark pastes prompt files by keyword.");
}

QMessageBox* AboutPanel::makeBox(QWidget* parent, const QString& version)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(QStringLiteral("Wordlark"));
    box->setText(QStringLiteral("Wordlark"));
    box->setInformativeText(informativeText(version));
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    return box;
}

void AboutPanel::show(QWidget* parent)
{
    // The box is destroyed on return even when it has a parent, so repeated calls do not pile up
    // boxes there.
    const std::unique_ptr<QMessageBox> box(makeBox(parent, versionText()));
    box->exec();
}

} // namespace wordlark
