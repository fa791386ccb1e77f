/*
 * Draws the two headline lines itself and reports a fixed size for them. highlightBox() is the one
 * source of the second line's place: sizeHint() takes the extent from it and paintEvent() the
 * origin, so the two stay in step. Sizes come from the style's fonts, not the widget's own, and
 * the style must outlive the widget.
 */
#include "views/signin/headline.h"

#include "views/signin/sign_in_styles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

QString firstLine()
{
    return Headline::tr("Idea in.");
}

QString secondLine()
{
    return Headline::tr("Release out.");
}

} // namespace

Headline::Headline(const BrandPanelStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(firstLine() + QLatin1Char(' ') + secondLine());
}

QRectF Headline::highlightBox() const
{
    const qreal size = m_style.headlineSize;
    const QFontMetricsF first(m_style.headline);
    const QFontMetricsF second(m_style.headlineItalic);
    // With a size of 64 and an overlap of 0.2, the box starts 12.8 above the first line's bottom;
    // an italicPull of 4 puts it 4 left of the widget's edge.
    return QRectF(-m_style.italicPull, first.height() - m_style.headlineOverlap * size,
                  second.horizontalAdvance(secondLine()) + 2 * m_style.highlightPadding, second.height());
}

QSize Headline::sizeHint() const
{
    const QFontMetricsF first(m_style.headline);
    const QRectF box = highlightBox();
    return QSizeF(qMax(first.horizontalAdvance(firstLine()), box.right()), box.bottom()).toSize();
}

void Headline::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void Headline::paintEvent(QPaintEvent *)
{
    const qreal size = m_style.headlineSize;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setFont(m_style.headline);
    painter.setPen(m_style.ink);
    painter.drawText(QPointF(0, QFontMetricsF(m_style.headline).ascent()), firstLine());

    // The highlighted line is slanted forward and shifted right; the layout keeps the
    // upright box.
    const QRectF box = highlightBox();
    painter.translate(box.topLeft());
    // Combined with the translation, so the shear starts from the box's top left. At size 64, x
    // becomes x - 0.105y + 3.84: the top edge moves 3.84 right, while a point 80 further down
    // moves 4.56 left.
    painter.setTransform(QTransform(1, 0, m_style.slant, 1, m_style.slantShift * size, 0), true);
    const QRectF bar(0, m_style.barTop * box.height(), box.width(), m_style.barHeight * box.height());
    QPainterPath barPath;
    barPath.addRoundedRect(bar, m_style.barRadius * size, m_style.barRadius * size);
    painter.fillPath(barPath, m_style.brand);
    painter.setFont(m_style.headlineItalic);
    painter.setPen(m_style.onBrand);
    painter.drawText(QPointF(m_style.highlightPadding, QFontMetricsF(m_style.headlineItalic).ascent()), secondLine());
}
