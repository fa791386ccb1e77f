#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

class ImageCache;
struct TileStyle;

//! A public image in a rounded square, `size` × `size`: shows `fallback` until the
//! image has arrived, and for good when it does not; a loaded image is scaled to fit
//! on white inside a hairline border. Takes ownership of `fallback`.
class LogoImage : public QWidget
{
    Q_OBJECT
public:
    LogoImage(const TileStyle &style, ImageCache *cache, const QUrl &url, int size, qreal radius,
              QWidget *fallback, QWidget *parent = nullptr);

    //! True once the image has arrived and is shown in place of the fallback.
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void show(const QImage &image);

    const TileStyle &m_style;
    QUrl m_url;
    qreal m_radius;
    QWidget *m_fallback;
    QImage m_image;
};
