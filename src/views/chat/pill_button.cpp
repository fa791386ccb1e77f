/*
 * Draws a wrapping text button whose height follows from its width. Measuring and painting share
 * the font, the padding and the wrap flags, so the lines drawn match the height given to the
 * layout.
 */
#include "views/chat/pill_button.h"

#include "views/chat/chat_styles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Used by both textBounds() and paintEvent(); with different flags the text would wrap one way
// when measured and another when drawn.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

PillButton::PillButton(const PillStyle &style, const QString &title, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QRect PillButton::textBounds(int width) const
{
    // At least one pixel wide, however narrow the button; the very tall rectangle below leaves the
    // height to the wrapping.
    const int inner = std::max(1, width - 2 * m_style.paddingX);
    return QFontMetrics(m_style.font).boundingRect(QRect(0, 0, inner, 1 << 20), textFlags, text());
}

int PillButton::heightForWidth(int width) const
{
    return textBounds(width).height() + 2 * m_style.paddingY;
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(m_style.font);
    // The extra pixel is slack, so the text does not wrap at the width of its own hint.
    return {metrics.horizontalAdvance(text()) + 2 * m_style.paddingX + 1, metrics.height() + 2 * m_style.paddingY};
}

QSize PillButton::minimumSizeHint() const
{
    return {2 * m_style.paddingX + QFontMetrics(m_style.font).averageCharWidth(), sizeHint().height()};
}

FocusRing PillButton::focusRing() const
{
    return {m_style.focusRing, 2, m_style.radius};
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hover = isHighlighted();
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, m_style.radius, m_style.radius);
    if (hover)
        painter.fillPath(path, m_style.fillHover);
    painter.setPen(QPen(hover ? m_style.borderHover : m_style.border, 1));
    painter.drawPath(path);
    painter.setFont(m_style.font);
    painter.setPen(hover ? m_style.textHover : m_style.text);
    painter.drawText(rect().adjusted(m_style.paddingX, m_style.paddingY, -m_style.paddingX, -m_style.paddingY), textFlags,
                     text());
}
