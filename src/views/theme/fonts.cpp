#include "views/theme/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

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

QFont serif(int pixelSize, bool italic)
{
    QFont font(QStringLiteral("Instrument Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    return font;
}

void prepare()
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(12);
    QList<QFont> faces{fixed, serif(16, false), serif(16, true)};
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(13);
        font.setWeight(weight);
        faces.append(font);
    }
    // Measuring a text loads the face's engine and the shaper for it.
    for (const QFont &font : faces)
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("Vantoly 0123"));
}

} // namespace Fonts
