/*
 * Checks a tray menu's icon and tooltip through what a user would see. The icon test swaps the
 * application palette, lets Qt handle events, then renders the icon and judges its pixels by
 * number and colour. The tooltip test sets a shortcut problem and clears it again. The palette is
 * state shared by the whole process, so a scoped object puts the old one back when the test ends,
 * even after a failed ASSERT.
 */
#include "tray_menu.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>
#include <set>

namespace wordlark {
namespace {

// The application palette with another window and text colour for one
// test; the old palette afterwards.
class ScopedApplicationPalette {
public:
    ScopedApplicationPalette() : m_previous(QApplication::palette()) {}
    ~ScopedApplicationPalette() { QApplication::setPalette(m_previous); }
    // A copy would restore the palette a second time, at the end of its own scope.
    ScopedApplicationPalette(const ScopedApplicationPalette&) = delete;
    ScopedApplicationPalette& operator=(const ScopedApplicationPalette&) = delete;

    void set(const QColor& window, const QColor& text) const
    {
        // Starts from the saved palette, not the current one, so successive calls do not build on
        // each other.
        QPalette palette = m_previous;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
    }

private:
    QPalette m_previous;
};

// The colours of the fully covered pixels; the edges are blended.
std::set<QRgb> inkColours(const QImage& image)
{
    // ARGB32 is not premultiplied, so the values compare directly with QRgb colours.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) == 255)
                colours.insert(argb.pixel(x, y));
    return colours;
}

// Backs up the colour check, which a single stray pixel of the right colour would pass.
int inkPixels(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(argb.pixel(x, y)) == 255 ? 1 : 0;
    return count;
}

// The tray draws the one-colour icon in the palette's text colour and
// follows a change of palette, light to dark and back.
TEST(TrayMenuTest, TheIconTakesThePaletteTextColour)
{
    // Declared before the tray, so it is destroyed after it. The tray is built under the old
    // palette, which makes even the first case a change.
    ScopedApplicationPalette palette;
    TrayMenu tray({[] {}, [] {},
                   [] {
                   }});

    const struct {
        const char* scheme;
        QColor window;
        QColor text;
    } cases[] = {
        {"dark", QColor(0x2a, 0x2e, 0x32), QColor(0xfc, 0xfc, 0xfc)},
        {"light", QColor(0xef, 0xf0, 0xf1), QColor(0x10, 0x14, 0x18)},
        {"dark again", QColor(0x1b, 0x1e, 0x20), QColor(0xe0, 0xe4, 0xe8)},
    };
    for (const auto& scheme : cases) {
        SCOPED_TRACE(scheme.scheme);
        palette.set(scheme.window, scheme.text);
        QCoreApplication::processEvents();
        for (const int size : {16, 22, 32}) {
            const QImage image = tray.icon().icon().pixmap(size).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            // At least a tenth of the area, rounded down: 25 pixels at 16, 48 at 22, 102 at 32.
            EXPECT_GE(inkPixels(image), size * size / 10) << size << " px: too little drawn";
            // QColor::rgb() has alpha 255, as do the collected pixels; a leftover of the previous
            // scheme's colour would be a second element.
            EXPECT_EQ(inkColours(image), std::set<QRgb>{scheme.text.rgb()}) << size << " px";
        }
    }
}

TEST(TrayMenuTest, TheTooltipSaysWhyTheShortcutDoesNotWork)
{
    TrayMenu tray({.openPanel = [] {},
                   .showSettings = [] {},
                   .quit =
                       [] {
                       }});
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("Wordlark"));
    tray.setShortcutProblem("Super + Alt + P is unavailable: held by another program");
    EXPECT_EQ(tray.icon().toolTip(),
              QStringLiteral("Wordlark\nSuper + Alt + P is unavailable: held by another program"));
    // An empty optional takes the second line away, line break included.
    tray.setShortcutProblem(std::nullopt);
    EXPECT_EQ(tray.icon().toolTip(), QStringLiteral("Wordlark"));
}

} // namespace
} // namespace wordlark
