/*
 * Paints one half of a verdict pair as centred text, over a faint tint of its verdict colour while
 * it is on. The on state and the colour are fixed at construction, so showing another verdict
 * takes a new button, which CaseRow::buildTrailing makes. Hover and theme changes just ask for a
 * repaint, and tone picks the text colour at that moment.
 */
#include "views/homes/qa/qa_buttons.h"

#include "views/homes/frame/home_styles.h"
#include "views/theme/theme.h"

#include <QPainter>

namespace Homes::Qa {

using Color::Token;

namespace {

constexpr int verdictPadding = 8;

} // namespace

VerdictButton::VerdictButton(Theme &theme, const QString &title, bool on, Token color, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_on(on)
    , m_color(color)
{
    setText(title);
    setFont(theme.area<HomeStyles>().caption);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setCheckable(true);
    setChecked(on);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

Token VerdictButton::tone() const
{
    // The on state wins over hover, so a chosen half keeps its colour under the pointer.
    if (m_on)
        return m_color;
    return isHovered() ? Token::ink : Token::muted;
}

QSize VerdictButton::sizeHint() const
{
    // A title 26 wide gives 8 + 26 + 8 = 42; the pair adds up these widths to fix its own.
    return {2 * verdictPadding + fontMetrics().horizontalAdvance(text()), 23};
}

void VerdictButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Tokens &colors = m_theme.styles().colors;
    if (m_on)
        painter.fillRect(rect(), Color::faded(colors[m_color], 0.15));
    painter.setPen(colors[tone()]);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace Homes::Qa
