/*
 * Gives the homes' labels a colour named by a token instead of a fixed one. The token is kept and
 * resolved into the palette at construction, on setToken() and after each change of appearance,
 * all through dress().
 */
#include "views/homes/frame/home_text.h"

#include "views/homes/frame/home_styles.h"
#include "views/theme/theme.h"

namespace Homes {

Text::Text(Theme &theme, const QFont &font, Color::Token token, const QString &text, QWidget *parent)
    : ElidingLabel(text, parent)
    , m_theme(theme)
    , m_token(token)
{
    setFont(font);
    // Inside a button the inherited role would be the button's text.
    setForegroundRole(QPalette::WindowText);
    dress();
    connect(&theme, &Theme::appearanceChanged, this, &Text::dress);
}

void Text::setToken(Color::Token token)
{
    m_token = token;
    dress();
}

void Text::dress()
{
    // Works on a copy of the current palette and replaces one role, so the other roles keep their
    // colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_theme.styles().colors[m_token]);
    setPalette(palette);
}

QSize Text::sizeHint() const
{
    if (isWrapping())
        return ElidingLabel::sizeHint();
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // One more than the measured advance: text 80 wide without margins asks for 81.
    return {metrics.horizontalAdvance(text()) + 1 + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

int Text::heightForWidth(int width) const
{
    // On one line the height does not depend on the width offered.
    return isWrapping() ? ElidingLabel::heightForWidth(width) : sizeHint().height();
}

EmptyNote::EmptyNote(Theme &theme, const QString &text, QWidget *parent)
    : Text(theme, theme.area<HomeStyles>().body, Color::Token::muted, text, parent)
{
    setContentsMargins(0, 8, 0, 8);
    setWrapping();
}

} // namespace Homes
