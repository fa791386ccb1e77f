/*
 * Draws a capsule button whose size follows from its text, font and padding. sizeHint() asks for
 * the whole text and minimumSizeHint() for no more than an ellipsis; between the two, shownText()
 * shortens the text to the current width when painting. The style is read again at each paint.
 */
#include "views/new_project/chip.h"

#include "views/new_project/new_project_styles.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

Chip::Chip(const ChipStyle &style, const QString &title, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    setText(title);
    setFont(style.font);
    setCursor(Qt::PointingHandCursor);
    // Narrower than its text when its line is.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The colours depend on the hover state, so each change needs a repaint.
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize Chip::sizeHint() const
{
    // Whole pixels up, or the text would not fit and show an ellipsis.
    const int textWidth = qCeil(QFontMetricsF(m_style.font).horizontalAdvance(text()));
    return {textWidth + 2 * m_style.paddingX, QFontMetrics(m_style.font).height() + 2 * m_style.paddingY};
}

QSize Chip::minimumSizeHint() const
{
    const QFontMetrics metrics(m_style.font);
    return {metrics.horizontalAdvance(QChar(0x2026)) + 2 * m_style.paddingX, sizeHint().height()};
}

QString Chip::shownText() const
{
    return QFontMetrics(m_style.font).elidedText(text(), Qt::ElideRight, width() - 2 * m_style.paddingX);
}

FocusRing Chip::focusRing() const
{
    return {m_style.focusRing, 2, height() / 2.0};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the one-pixel border lies on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, m_style.fill);
    painter.setPen(QPen(isHovered() ? m_style.borderHover : m_style.border, 1));
    painter.drawPath(capsule);
    // Set only after the border is drawn, as the clip would cut off the outer half of its line.
    painter.setClipPath(capsule);
    painter.setFont(m_style.font);
    painter.setPen(isHovered() ? m_style.textHover : m_style.text);
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}
