/*
 * Fills a square tile with either a workspace's initials or its logo. The initials widget is built
 * in both cases: without a logo it goes straight into the layout, with one it is handed to the
 * logo widget as the fallback.
 */
#include "views/controls/workspace_tile.h"

#include "core/account/initials.h"
#include "views/controls/initials_tile.h"
#include "views/controls/logo_image.h"
#include "views/controls/tile_p.h"
#include "views/theme/control_styles.h"

#include <QVBoxLayout>

LogoImage *fillTile(QWidget *tile, const TileStyle &style, ImageCache *cache, const QUrl &logo, int size,
                    InitialsTile *initials)
{
    tile->setFixedSize(size, size);
    // This installs the tile's layout, and a widget can have just one, so call fillTile() once per
    // tile and on a tile without a layout.
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    if (logo.isEmpty()) {
        layout->addWidget(initials);
        return nullptr;
    }
    // The style's radius is a fraction of the size: 0.25 at size 40 gives corners of 10 pixels.
    auto *image = new LogoImage(style, cache, logo, size, size * style.radius, initials);
    layout->addWidget(image);
    return image;
}

WorkspaceTile::WorkspaceTile(const TileStyle &style, ImageCache *cache, const QString &name, const QString &color,
                             const QUrl &logo, int size, QWidget *parent)
    : QWidget(parent)
    , m_initials(new InitialsTile(style, People::initials(name), Color::token(color),
                                  color.contains(QLatin1String("brand")), style.workspaceFont, size))
{
    // The initials must exist by now, since fillTile() uses them on both paths.
    m_logo = fillTile(this, style, cache, logo, size, m_initials);
    setAccessibleName(name);
}
