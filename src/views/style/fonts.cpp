#include "views/style/fonts.h"

#include <QFontDatabase>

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

} // namespace Fonts
