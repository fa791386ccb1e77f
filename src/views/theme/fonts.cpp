#include "views/theme/fonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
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
    QList<QFont> faces{serif(16, false), serif(16, true)};
    for (const qreal pixels : {11.0, 11.5, 12.0, 13.0})
        faces.append(fixed(pixels));
    // The text sizes of the desk and the homes in their weights, and the sizes of their
    // headings and figures: each size is an engine of its own.
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold}) {
        for (const qreal pixels : {11.0, 11.5, 12.0, 12.5, 13.0, 13.5, 14.0})
            faces.append(system(pixels, weight));
    }
    for (const qreal pixels : {11.0, 13.0})
        faces.append(system(pixels, QFont::Bold));
    for (const qreal pixels : {15.0, 16.0, 17.0, 19.0, 22.0, 24.0, 26.0, 28.0})
        faces.append(system(pixels, QFont::DemiBold));
    // Drawing a text loads the face's engine, the shaper for it and the glyphs' images.
    const QString sample = QStringLiteral("Vantoly 0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ .,:;%/()-");
    QImage canvas(1200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (const QFont &font : std::as_const(faces)) {
        painter.setFont(font);
        painter.drawText(QPointF(0, 30), sample);
    }
}

} // namespace Fonts
