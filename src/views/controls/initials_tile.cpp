/*
 * Paints a short text centred on a rounded square, with the corner radius and font size as
 * fractions of the tile's width. The style is held by reference and its colours are looked up at
 * each paint, so it must outlive the tile.
 */
#include "views/controls/initials_tile.h"

#include "views/theme/control_styles.h"

#include <QFontMetrics>
#include <QPainter>

InitialsTile::InitialsTile(const TileStyle &style, const QString &text, Color::Token fill, bool darkText,
                           qreal fontFraction, int size, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_text(text)
    , m_fill(fill)
    , m_darkText(darkText)
    , m_fontFraction(fontFraction)
{
    setFixedSize(size, size);
}

QColor InitialsTile::fillColor() const
{
    return m_style.colors[m_fill];
}

QColor InitialsTile::textColor() const
{
    return m_darkText ? m_style.colors[Color::Token::onBrand] : m_style.lightInitials;
}

void InitialsTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    const qreal radius = width() * m_style.radius;
    painter.drawRoundedRect(rect(), radius, radius);

    QFont font = this->font();
    font.setBold(true);
    // A pixel size must be above 0, even for a tiny tile.
    int pixelSize = qMax(1, qRound(width() * m_fontFraction));
    font.setPixelSize(pixelSize);
    // A long key is drawn smaller rather than cut at the tile's edges.
    const int room = qRound(width() * m_style.textRoom);
    const int needed = QFontMetrics(font).horizontalAdvance(m_text);
    if (needed > room) {
        // Scales the size by the share that fits, rounding down: at 16 pixels, a text needing 48
        // with room for 30 is drawn at 16 * 30 / 48 = 10.
        pixelSize = qMax(1, pixelSize * room / needed);
        font.setPixelSize(pixelSize);
    }
    painter.setFont(font);
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
