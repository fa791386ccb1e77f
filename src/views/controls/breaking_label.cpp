/*
 * Measures and paints a label's text through one line breaker, breakLines(). heightForWidth() and
 * paintEvent() hand it the same text, font and alignment, so the height a layout reserves fits the
 * lines that are drawn. Changing how one of them calls it without the other would cut the text or
 * leave a gap.
 */
#include "views/controls/breaking_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

BreakingLabel::BreakingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal breakLines(QTextLayout &layout, const QString &text, const QFont &font, Qt::Alignment alignment, qreal width,
                 qreal lineGap)
{
    QString shown = text;
    // QTextLayout does not break at a newline character, only at a line separator.
    shown.replace(u'\n', QChar::LineSeparator);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setText(shown);
    layout.setFont(font);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // Each line needs its width before the next is created, since that decides where the next one
    // starts. The gap goes before every line but the first: three lines of 20 with a gap of 4 make
    // 68.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (line.lineNumber() > 0)
            height += lineGap;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, qreal(QFontMetrics(font).height()));
}

int BreakingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    // Margins wider than the label would give a negative width, so at least 1 is kept.
    const qreal inner = std::max(1, width - margins.left() - margins.right());
    return int(std::ceil(breakLines(layout, text(), font(), alignment(), inner))) + margins.top() + margins.bottom();
}

QSize BreakingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up with a pixel to spare, so the text does not wrap at its own hint: 80.3 gives 82
    // plus the margins.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1 + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize BreakingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), fontMetrics().height() + margins.top() + margins.bottom()};
}

void BreakingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An enabled label keeps its active colour even in a window that is not active.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    QTextLayout layout;
    breakLines(layout, text(), font(), alignment(), area.width());
    layout.draw(&painter, area.topLeft());
}
