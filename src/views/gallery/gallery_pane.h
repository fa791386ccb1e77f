#pragma once

#include <QWidget>

class ImageCache;
struct BrandFonts;
struct Styles;

//! Every shared control drawn with one appearance's styles.
class GalleryPane : public QWidget
{
    Q_OBJECT
public:
    GalleryPane(const Styles &styles, const BrandFonts &brand, ImageCache *images, const QString &title,
                QWidget *parent = nullptr);
};
