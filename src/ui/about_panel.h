#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace wordlark {

// The about box: which version runs and what Wordlark does, with one "OK".
class AboutPanel {
public:
    // The version compiled in from the build, or "Development" without one.
    static QString versionText();
    // The text shown for a build's version: the version itself, or
    // "Development" when the build names none.
    static QString versionText(const QString& builtVersion);
    static QString informativeText(const QString& version);

    // Builds the box for a version without running it; the caller owns it.
    static QMessageBox* makeBox(QWidget* parent, const QString& version);
    // Runs the box modally; returns when the user has dismissed it.
    static void show(QWidget* parent);
};

} // namespace wordlark
