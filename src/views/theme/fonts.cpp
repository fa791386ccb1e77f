#include "views/theme/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

// The resource lives in a static library: make sure the linker keeps it.
static void initFontResource()
{
    Q_INIT_RESOURCE(fonts);
}

namespace Fonts {

bool registerBundled()
{
    initFontResource();
    bool ok = true;
    for (const char *path : {":/fonts/InstrumentSerif-Regular.ttf", ":/fonts/InstrumentSerif-Italic.ttf"})
        ok = QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0 && ok;
    return ok;
}

namespace {

//! A whole size is set in pixels; a fraction through the point size at the screen's
//! logical resolution, since QFont's pixel size is whole.
void setSize(QFont &font, qreal pixels)
{
    if (pixels == std::floor(pixels)) {
        font.setPixelSize(int(pixels));
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    font.setPointSizeF(pixels * 72 / dpi);
}

} // namespace

QFont system(qreal pixels, QFont::Weight weight, qreal letterSpacing)
{
    QFont font = QGuiApplication::font();
    setSize(font, pixels);
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont fixed(qreal pixels, qreal letterSpacing)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setSize(font, pixels);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont serif(qreal pixels, bool italic)
{
    QFont font(QStringLiteral("Instrument Serif"));
    font.setStyleHint(QFont::Serif);
    setSize(font, pixels);
    font.setItalic(italic);
    return font;
}

void prepare()
{
    QList<QFont> faces{fixed(12), serif(16, false), serif(16, true)};
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold})
        faces.append(system(13, weight));
    // Measuring a text loads the face's engine and the shaper for it.
    for (const QFont &font : faces)
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("Vantoly 0123"));
}

} // namespace Fonts
