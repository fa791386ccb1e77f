/*
 * Paints a filled button whose label can be joined by a spinner or a trailing icon, and sizes it
 * to fit. contentWidth() is the shared measure: the size hint, the spinner's position and the
 * painted label all derive from it, so they must agree on what is shown. A change of busy state or
 * icon therefore asks for a new layout as well as a repaint.
 */
#include "views/theme/lime_button.h"

#include "views/style/styles.h"
#include "views/theme/spinner.h"

#include <QPainter>

// The style is kept by reference and must outlive the button. The spinner is a child widget, so
// the button owns it.
LimeButton::LimeButton(const LimeButtonStyle &style, const QString &text, QWidget *parent)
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

void LimeButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    updateGeometry();
    // Needed even when the layout leaves the size as it is, since no resize event would then move
    // the spinner.
    placeSpinner();
    update();
}

void LimeButton::setTrailingIcon(const QIcon &icon)
{
    m_trailing = icon;
    updateGeometry();
    update();
}

int LimeButton::contentWidth() const
{
    // The spinner takes precedence over the icon. With a 60 pixel label, a gap of 6 and a spinner
    // of 12, the busy content is 78 wide.
    int content = fontMetrics().horizontalAdvance(text());
    if (m_busy)
        content += m_style.spinnerSize + m_style.spinnerGap;
    else if (!m_trailing.isNull())
        content += m_style.spinnerGap + m_style.iconSize;
    return content;
}

QSize LimeButton::sizeHint() const
{
    return {contentWidth() + 2 * m_style.paddingX, m_style.height};
}

QSize LimeButton::minimumSizeHint() const
{
    return sizeHint();
}

void LimeButton::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    placeSpinner();
}

void LimeButton::placeSpinner()
{
    // Centres spinner and label as one group: in a width of 110, content of 78 starts at 16.
    m_spinner->move((width() - contentWidth()) / 2, (height() - m_style.spinnerSize) / 2);
}

FocusRing LimeButton::focusRing() const
{
    return {m_style.focusRing, 2, m_style.radius - 1};
}

void LimeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled: the whole button, label and fill, is faded; it never shows pressed.
    if (!isEnabled())
        painter.setOpacity(m_busy ? m_style.busyOpacity : m_style.disabledOpacity);

    QColor fill = m_style.fill;
    // Only the fill fades on a press; the label keeps its full strength.
    if (isEnabled() && isDown())
        fill.setAlphaF(fill.alphaF() * m_style.pressedOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), m_style.radius, m_style.radius);

    painter.setPen(m_style.label);
    if (!m_busy && m_trailing.isNull()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    int x = (width() - contentWidth()) / 2;
    // QRect::right() is the last pixel inside, hence the 1: a spinner at 16, 12 wide, ends at 27,
    // so with a gap of 6 the label starts at 34.
    if (m_busy)
        x = m_spinner->geometry().right() + 1 + m_style.spinnerGap;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter, text());
    if (!m_busy) {
        x += textWidth + m_style.spinnerGap;
        m_trailing.paint(&painter, QRect(x, (height() - m_style.iconSize) / 2, m_style.iconSize, m_style.iconSize));
    }
}
