#include "views/controls/push_button.h"

#include "views/controls/control_styles.h"
#include "views/controls/spinner.h"

#include <QPainter>

PushButton::PushButton(const PushButtonStyle &style, const QString &text, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
    , m_spinner(new Spinner(style.spinner, style.spinnerSize, this))
{
    setText(text);
    setFont(m_style.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->hide();
}

void PushButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    updateGeometry();
    placeSpinner();
    update();
}

void PushButton::setTrailingIcon(const QIcon &icon)
{
    m_trailing = icon;
    updateGeometry();
    update();
}

int PushButton::contentWidth() const
{
    int content = fontMetrics().horizontalAdvance(text());
    if (m_busy)
        content += m_style.spinnerSize + m_style.spinnerGap;
    else if (!m_trailing.isNull())
        content += m_style.spinnerGap + m_style.iconSize;
    return content;
}

QSize PushButton::sizeHint() const
{
    return {contentWidth() + 2 * m_style.paddingX, m_style.height};
}

QSize PushButton::minimumSizeHint() const
{
    return sizeHint();
}

void PushButton::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    placeSpinner();
}

void PushButton::placeSpinner()
{
    m_spinner->move((width() - contentWidth()) / 2, (height() - m_style.spinnerSize) / 2);
}

FocusRing PushButton::focusRing() const
{
    return {m_style.focusRing, m_style.focusWidth, m_style.radius - m_style.focusWidth / 2};
}

void PushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled: the whole button, label and fill, is faded; it never shows pressed.
    if (!isEnabled())
        painter.setOpacity(m_busy ? m_style.busyOpacity : m_style.disabledOpacity);

    QColor fill = isEnabled() && isHighlighted() && m_style.hover.isValid() ? m_style.hover : m_style.fill;
    if (isEnabled() && isDown())
        fill.setAlphaF(fill.alphaF() * m_style.pressedOpacity);
    painter.setBrush(fill);
    if (m_style.borderWidth > 0) {
        const qreal inset = m_style.borderWidth / 2;
        painter.setPen(QPen(m_style.border, m_style.borderWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.radius, m_style.radius);
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(rect(), m_style.radius, m_style.radius);
    }

    painter.setPen(m_style.label);
    if (!m_busy && m_trailing.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    int x = (width() - contentWidth()) / 2;
    if (m_busy)
        x = m_spinner->geometry().right() + 1 + m_style.spinnerGap;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter, text());
    if (!m_busy) {
        x += textWidth + m_style.spinnerGap;
        m_trailing.paint(&painter, QRect(x, (height() - m_style.iconSize) / 2, m_style.iconSize, m_style.iconSize));
    }
}
