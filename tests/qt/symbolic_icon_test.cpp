#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

// The symbolic icon takes the panel's colour the way desktops recolour such
// icons: by replacing the colour of its ColorScheme-Text rule. Qt's own SVG
// plugin has to honour that, since the tray draws it through Qt.
QImage renderInColour(const QByteArray& colour, int size)
{
    QFile file(QStringLiteral(WORDLARK_SOURCE_DIR "/data/wordlark-symbolic.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace(".ColorScheme-Text { color:#232629; }",
                ".ColorScheme-Text { color:" + colour + "; }");
    QBuffer buffer(&svg);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(size, size));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

TEST(SymbolicIconTest, DrawsOnlyInThePanelsColour)
{
    for (const QByteArray colour : {"#ffffff", "#1a1a1a", "#3daee9"}) {
        for (const int size : {16, 22, 24, 32}) {
            SCOPED_TRACE(colour.toStdString() + " at " + std::to_string(size));
            const QImage image = renderInColour(colour, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            const QColor wanted(QString::fromLatin1(colour));
            int opaque = 0;
            int strayPixels = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    // Edge pixels blend with transparency; their colour is
                    // only approximate.
                    if (qAlpha(pixel) < 128)
                        continue;
                    opaque += qAlpha(pixel) == 255 ? 1 : 0;
                    if (std::abs(qRed(pixel) - wanted.red()) > 2 ||
                        std::abs(qGreen(pixel) - wanted.green()) > 2 ||
                        std::abs(qBlue(pixel) - wanted.blue()) > 2)
                        ++strayPixels;
                }
            }
            EXPECT_GT(opaque, size * 2) << "hardly anything drawn";
            EXPECT_EQ(strayPixels, 0);
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the background is not transparent";
        }
    }
}

} // namespace
} // namespace wordlark
