#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;

//! Public images (logos, photos) fetched once and kept in memory, shared by every
//! tile and avatar. Only http and https addresses are fetched. A failed fetch is
//! not remembered: a later request tries again.
class ImageCache : public QObject
{
    Q_OBJECT
public:
    //! `network` must outlive the cache.
    explicit ImageCache(QNetworkAccessManager *network, QObject *parent = nullptr);

    //! The image when it has arrived, else a null image.
    QImage image(const QUrl &url) const;
    //! Starts a fetch unless the image is cached or already on its way; `loaded`
    //! or `failed` follows, later, never from within this call.
    void fetch(const QUrl &url);

Q_SIGNALS:
    void loaded(const QUrl &url, const QImage &image);
    void failed(const QUrl &url);

private:
    QNetworkAccessManager *m_network;
    QCache<QUrl, QImage> m_images;
    QSet<QUrl> m_pending;
};
