/*
 * Draws a capsule-shaped filter button and works out its fixed size. sizeHint() and paintEvent()
 * go through the same parts from left to right (padding, optional dot, title, gap, count) with the
 * same font and constants, so a change to one needs the same change in the other, or the text no
 * longer fits.
 */
#include "views/planning/filter_chip.h"

#include "views/planning/backlog_style.h"

#include <QLocale>
#include <QPainter>

namespace {
constexpr int chipPadding = 10;
constexpr int chipGap = 6;
constexpr int dotSize = 6;
constexpr int filterChipHeight = 26;
} // namespace

FilterChip::FilterChip(const BacklogStyle &style, const QString &title, std::optional<QColor> dot, QWidget *parent)
    : PaintedButton(parent), m_style(style), m_dot(dot)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilterChip::setCount(qsizetype count)
{
    if (m_count == count)
        return;
    m_count = count;
    // The count's text is part of the width, so the layout must ask for the size again; setOn()
    // changes only colours and just repaints.
    updateGeometry();
    update();
}

void FilterChip::setOn(bool on)
{
    // Runs before the early return, so the base button gets the state even when m_on already
    // matches.
    setHeldState(on);
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QString FilterChip::countText() const
{
    return QLocale().toString(m_count);
}

QSize FilterChip::sizeHint() const
{
    const QFontMetrics metrics(m_style.chip);
    // A title 40 wide and a count 14 wide give 20 + 40 + 6 + 14 = 80, or 92 with a dot.
    int width = 2 * chipPadding + metrics.horizontalAdvance(text()) + chipGap + metrics.horizontalAdvance(countText());
    if (m_dot)
        width += dotSize + chipGap;
    return {width, filterChipHeight};
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1 wide outline falls on whole pixels and isn't cut off at
    // the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_on ? m_style.lineStrong : m_style.line, 1));
    painter.setBrush(m_on ? m_style.active : QColor(Qt::transparent));
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    int x = chipPadding;
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_dot);
        painter.drawEllipse(QRectF(x, (filterChipHeight - dotSize) / 2.0, dotSize, dotSize));
        x += dotSize + chipGap;
    }
    const QFontMetrics metrics(m_style.chip);
    painter.setFont(m_style.chip);
    painter.setPen(m_on ? m_style.page.ink : m_style.page.muted);
    painter.drawText(QRect(x, 0, width() - x, filterChipHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += metrics.horizontalAdvance(text()) + chipGap;
    painter.drawText(QRect(x, 0, width() - x, filterChipHeight), Qt::AlignLeft | Qt::AlignVCenter, countText());
}
