/*
 * A fixed-height strip that paints one elided line of failure text and hides itself whenever that
 * text is empty.
 */
#include "views/files/failure_line.h"

#include "views/controls/plain_text.h"
#include "views/files/file_styles.h"

#include <QPainter>

FailureLine::FailureLine(const FileStyles &style, QWidget *parent)
    : QWidget(parent), m_style(style)
{
    // The layout ignores the width hint, so a long message is cut with an ellipsis when painted
    // instead of widening the pane; the full text stays in the tooltip.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    hide();
}

void FailureLine::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    setToolTip(plainToolTip(text));
    setVisible(!text.isEmpty());
    update();
}

QSize FailureLine::sizeHint() const
{
    return {0, m_style.failureHeight};
}

void FailureLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.background);
    painter.setPen(m_style.failure);
    painter.setFont(m_style.failureFont);
    // The inset is taken from both sides: 300 wide with an inset of 16 leaves 268 for the text.
    const QRect box = rect().adjusted(m_style.inset, 0, -m_style.inset, 0);
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetrics(m_style.failureFont).elidedText(m_text, Qt::ElideRight, box.width()));
}
