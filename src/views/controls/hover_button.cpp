/*
 * Draws a flat button with an icon, a text or both, over a rounded highlight while it is
 * highlighted or shows focus. sizeHint() adds up icon, gap, text and margins, and paintEvent()
 * takes the margins off that same hint to centre the content, so both must count the parts alike.
 */
#include "views/controls/hover_button.h"

#include "views/controls/control_styles.h"

#include <QPainter>

HoverButton::HoverButton(const HoverStyle &style, const QIcon &icon, const QString &text, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    setIcon(icon);
    setText(text);
    setFont(m_style.font);
    setIconSize(QSize(m_style.iconSize, m_style.iconSize));
    // Tab reaches the button, but a click does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
}

QSize HoverButton::sizeHint() const
{
    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        width += iconSize().width();
        height = iconSize().height();
    }
    if (!text().isEmpty()) {
        // The gap counts only between an icon and a text: 16 + 8 + 40 = 64.
        if (width > 0)
            width += m_style.iconGap;
        width += fontMetrics().horizontalAdvance(text());
        height = qMax(height, fontMetrics().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void HoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHighlighted() || showsFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.hover);
        painter.drawRoundedRect(rect(), m_style.radius, m_style.radius);
    }
    // Set after the highlight is drawn, so only the icon and text fade.
    if (!isEnabled())
        painter.setOpacity(m_style.disabledOpacity);

    // Icon and text side by side, centred in the padded area.
    const QMargins margins = contentsMargins();
    const QSize content = sizeHint().shrunkBy(margins);
    QRect area(QPoint(), content);
    area.moveCenter(contentsRect().center());
    if (!icon().isNull()) {
        const QRect iconRect(area.left(), area.center().y() - iconSize().height() / 2, iconSize().width(),
                             iconSize().height());
        icon().paint(&painter, iconRect);
        // QRect::right() is the last pixel inside, hence the 1: an icon at 10, 16 wide, ends at
        // 25, and with a gap of 8 the text starts at 34.
        area.setLeft(iconRect.right() + 1 + m_style.iconGap);
    }
    if (!text().isEmpty()) {
        painter.setPen(m_style.text);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}
