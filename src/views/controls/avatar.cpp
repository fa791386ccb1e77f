/*
 * Draws a round photo from an image cache, or initials on a tinted disc until one is there.
 * setPerson() takes the photo from the cache or asks for a fetch, and the cache's loaded signal
 * fills it in later. paintEvent() decides by m_photo alone, so whatever changes the person must
 * also replace or empty that image.
 */
#include "views/controls/avatar.h"

#include "views/theme/control_styles.h"
#include "core/backend/image_cache.h"

#include <QPainter>
#include <QPainterPath>

Avatar::Avatar(const AvatarStyle &style, ImageCache *cache, int size, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_cache(cache)
{
    setFixedSize(size, size);
    if (!m_cache)
        return;
    // The signal carries the address it is for; comparing it drops a photo that arrives after the
    // avatar has moved on to another person.
    connect(m_cache, &ImageCache::loaded, this, [this](const QUrl &url, const QImage &image) {
        if (m_hasPerson && url == m_photoUrl) {
            m_photo = image;
            update();
        }
    });
}

void Avatar::setPerson(const QString &initials, const QString &tint, const QUrl &photo)
{
    m_hasPerson = true;
    m_initials = initials;
    m_tint = tint;
    m_photoUrl = photo;
    // Replaced at once, even by a null image, so the previous person's photo never stays beside
    // new initials.
    m_photo = photo.isEmpty() || !m_cache ? QImage() : m_cache->image(photo);
    if (m_cache && !photo.isEmpty() && m_photo.isNull())
        m_cache->fetch(photo);
    update();
}

void Avatar::clearPerson()
{
    m_hasPerson = false;
    m_initials.clear();
    m_tint.clear();
    m_photoUrl.clear();
    m_photo = QImage();
    update();
}

QString Avatar::initials() const
{
    return m_hasPerson ? m_initials : QStringLiteral("?");
}

QColor Avatar::background() const
{
    QColor color = m_style.colors[Color::token(m_tint)];
    // Multiplies rather than replaces the alpha: a token at 0.5 with an opacity of 0.4 ends at
    // 0.2.
    color.setAlphaF(color.alphaF() * m_style.tintOpacity);
    return color;
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    if (!m_photo.isNull()) {
        QPainterPath circle;
        circle.addEllipse(bounds);
        painter.setClipPath(circle);
        // Fill the circle, cropping the longer side.
        QSizeF filled = QSizeF(m_photo.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 × 100 photo on a 40 pixel avatar becomes 80 × 40 and starts at x = -20, so the
        // clip cuts 20 from each side.
        QRectF target(QPointF(), filled);
        target.moveCenter(bounds.center());
        painter.drawImage(target, m_photo);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background());
    painter.drawEllipse(bounds);

    QFont font = this->font();
    // A pixel size must be above zero, hence the floor of 1 for tiny avatars.
    font.setPixelSize(qMax(1, qRound(width() * m_style.font)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(m_style.initials);
    painter.drawText(bounds, Qt::AlignCenter, initials());
}
