#pragma once

#include <QUrl>

class ImageCache;
class InitialsTile;
class LogoImage;
class QWidget;
struct TileStyle;

//! Fixes `tile` at `size` and places in it the initials, or the logo with the
//! initials as its fallback. Returns the logo loader, or null without a logo.
LogoImage *fillTile(QWidget *tile, const TileStyle &style, ImageCache *cache, const QUrl &logo, int size,
                    InitialsTile *initials);
