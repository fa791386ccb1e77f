/*
 * Draws plain text in one of three ways: cut with an ellipsis on one line, wrapped by breakLines()
 * after setWrapping(), or left to QLabel when just its word wrap is on. In the wrapping case
 * sizeHint() gives the width for one line and heightForWidth() the height for a given width, kept
 * in m_heights. paintEvent() breaks the lines anew from the same text, font and gap, so measuring
 * and drawing have to change together.
 */
#include "views/controls/eliding_label.h"

#include "views/controls/breaking_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void ElidingLabel::setWrapping(int maxLines)
{
    m_wrapping = true;
    m_maxLines = maxLines;
    // Known heights were capped by the former line limit, which heightForWidth() does not compare.
    m_heights.clear();
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows the width its layout gives it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
}

void ElidingLabel::setLineGap(qreal gap)
{
    if (qFuzzyCompare(m_lineGap, gap))
        return;
    m_lineGap = gap;
    // The gap is not compared in heightForWidth() either, so stale heights must go here.
    m_heights.clear();
    updateGeometry();
    update();
}

QString ElidingLabel::shownText() const
{
    if (wordWrap())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidingLabel::sizeHint() const
{
    if (!m_wrapping)
        return QLabel::sizeHint();
    // Wrapped, the text needs its unwrapped bounding width to stay on one line.
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // The rectangle, 1048576 pixels a side, is wide enough that text does not wrap at its edge.
    // The wider of the two measurements wins, the first with a pixel to spare.
    const int width = qMax(metrics.horizontalAdvance(text()) + 1,
                           metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, text()).width());
    return {width + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom()};
}

int ElidingLabel::heightForWidth(int width) const
{
    if (!m_wrapping)
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    // The heights hold for one text, font and set of margins; a change in one of them drops them
    // all.
    if (m_measuredText != text() || m_measuredFont != font() || m_measuredMargins != margins) {
        m_heights.clear();
        m_measuredText = text();
        m_measuredFont = font();
        m_measuredMargins = margins;
    }
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const QFontMetrics metrics = fontMetrics();
    // Margins wider than the label would give a negative width, so at least one pixel is left.
    const int inner = qMax(1, width - margins.left() - margins.right());
    QTextLayout layout;
    int height = int(std::ceil(breakLines(layout, text(), font(), alignment(), inner, m_lineGap)));
    // Three lines at a spacing of 20 with a gap of 4 are capped at 3 * 20 + 2 * 4 = 68.
    if (m_maxLines > 0)
        height = qMin(height, int(std::ceil(m_maxLines * metrics.lineSpacing() + (m_maxLines - 1) * m_lineGap)));
    // Empty text still gets the height of one line.
    height = qMax(height, metrics.height()) + margins.top() + margins.bottom();
    m_heights.insert(width, height);
    return height;
}

QSize ElidingLabel::minimumSizeHint() const
{
    if (m_wrapping) {
        const QMargins margins = contentsMargins();
        // No minimum width, so a layout may narrow the label and let it grow taller.
        return {0, fontMetrics().height() + margins.top() + margins.bottom()};
    }
    if (wordWrap())
        return QLabel::minimumSizeHint();
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent *event)
{
    // Selectable text is drawn by the label, which shows the selection.
    const bool selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (wordWrap() && (!m_wrapping || selectable)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (m_wrapping) {
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        QTextLayout layout;
        breakLines(layout, text(), font(), QStyle::visualAlignment(layoutDirection(), alignment()), area.width(),
                   m_lineGap);
        // The layout holds all the lines, even those past the line limit; the clip hides what
        // exceeds the height.
        painter.setClipRect(area);
        layout.draw(&painter, area.topLeft());
        return;
    }
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
