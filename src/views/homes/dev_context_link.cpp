/*
 * Draws a one-line link that cuts its title to the width it is given and, under the pointer,
 * changes colour and gains an underline. Hover and appearance changes trigger a repaint, which
 * picks the colour anew.
 */
#include "views/homes/dev_context_link.h"

#include "views/theme/fonts.h"
#include "views/theme/theme.h"

#include <QPainter>

using Color::Token;

DevContextLink::DevContextLink(Theme &theme, const QString &title, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
{
    setText(title);
    setAccessibleName(title);
    setFont(Fonts::fixed(12));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize DevContextLink::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()), fontMetrics().height() + 2};
}

QSize DevContextLink::minimumSizeHint() const
{
    // A minimum width of zero lets a layout make the link narrower than its title; paintEvent()
    // then cuts the text.
    return {0, sizeHint().height()};
}

void DevContextLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Tokens &colors = m_theme.styles().colors;
    const QColor color = colors[isHovered() ? Token::ink : Token::text2];
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
    painter.setPen(color);
    painter.drawText(QRect(0, 0, width(), fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // Measured on the cut text, so the line ends where the visible words end.
    if (isHovered())
        painter.fillRect(QRect(0, fontMetrics().ascent() + 1, fontMetrics().horizontalAdvance(shown), 1), color);
}
