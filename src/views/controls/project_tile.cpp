/*
 * Builds the initials tile first, from the key or, when that is empty, from the name, then hands
 * it to fillTile together with the logo.
 */
#include "views/controls/project_tile.h"

#include "core/account/initials.h"
#include "views/controls/initials_tile.h"
#include "views/controls/tile_p.h"
#include "views/theme/control_styles.h"

ProjectTile::ProjectTile(const TileStyle &style, ImageCache *cache, const QString &key, const QString &name,
                         const QString &color, const QUrl &logo, int size, QWidget *parent)
    : QWidget(parent)
    , m_initials(new InitialsTile(style, key.isEmpty() ? People::leading(name, 2).toUpper() : key,
                                  Color::token(color), color == QLatin1String("bg-brand"), style.projectFont,
                                  size))
{
    m_logo = fillTile(this, style, cache, logo, size, m_initials);
    // The tile shows a key or a logo, so screen readers get the full name.
    setAccessibleName(name);
}
