/*
 * Paints a checkable button as a sliding switch: a pill-shaped track in one of two token colours,
 * and a white knob placed by the checked state. The token set is held by reference and looked up
 * at each paint, so it must outlive the button.
 */
#include "views/controls/switch_button.h"

#include "views/theme/tokens.h"

#include <QPainter>

using Color::Token;

namespace {

constexpr QSize track(38, 22);
constexpr int switchInset = 2;

} // namespace

SwitchButton::SwitchButton(const Tokens &colors, const QString &accessibleText, QWidget *parent)
    : PaintedButton(parent)
    , m_colors(colors)
{
    setCheckable(true);
    setText(accessibleText);
    setAccessibleName(accessibleText);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const
{
    return track;
}

FocusRing SwitchButton::focusRing() const
{
    // Half the track height, 11, rounds the ring's ends like those of the track.
    return {m_colors[Token::brandText], 2, track.height() / 2.0};
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // Centres the track vertically when the widget is taller than 22 pixels; horizontally it
    // starts at the left edge.
    const QRectF area(QPointF(0, (height() - track.height()) / 2.0), QSizeF(track));
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? m_colors[Token::brandText] : m_colors[Token::lineStrong]);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    // The inset applies above and below: 22 - 2 * 2 = 18.
    const qreal knob = area.height() - 2 * switchInset;
    // On, the knob starts at 38 - 2 - 18 = 18; off, at 2.
    const qreal x = isChecked() ? area.right() - switchInset - knob : area.left() + switchInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, area.top() + switchInset, knob, knob));
}
