/*
 * Shows a text in a theme colour, either as one elided line or as a wrapped block whose height
 * follows its width. The constructor, setToken and the theme's appearance signal lead to dress,
 * which puts the token's present colour into the palette. setWrapping turns on word wrap, and the
 * three size methods answer differently from then on. HomeEmpty presets the same label to wrapped,
 * muted text.
 */
#include "views/homes/home_text.h"

#include "views/theme/fonts.h"
#include "views/theme/theme.h"

HomeText::HomeText(Theme &theme, const QFont &font, Color::Token token, const QString &text, QWidget *parent)
    : ElidingLabel(text, parent)
    , m_theme(theme)
    , m_token(token)
{
    setFont(font);
    // Inside a button the inherited role would be the button's text.
    setForegroundRole(QPalette::WindowText);
    dress();
    connect(&theme, &Theme::appearanceChanged, this, &HomeText::dress);
}

void HomeText::setWrapping(int maxLines)
{
    m_maxLines = maxLines;
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows the width its layout gives it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A second call with another line limit leaves the policy as it was, so the layout has to be
    // told that the height may differ.
    updateGeometry();
}

void HomeText::setToken(Color::Token token)
{
    m_token = token;
    dress();
}

void HomeText::dress()
{
    // Starting from the current palette keeps the other roles as they are.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_theme.styles().colors[m_token]);
    setPalette(palette);
}

QSize HomeText::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(text()) + 1;
    // Wrapped, the text needs its unwrapped bounding width to stay on one line.
    if (wordWrap())
        width = qMax(width, metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, text()).width());
    return {width + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom()};
}

QSize HomeText::minimumSizeHint() const
{
    if (!wordWrap())
        return ElidingLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // A minimum width of 0 lets the layout narrow the label freely; the text then wraps into more
    // lines.
    return {0, fontMetrics().height() + margins.top() + margins.bottom()};
}

int HomeText::heightForWidth(int width) const
{
    if (!wordWrap())
        return sizeHint().height();
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // Margins can exceed the width: 10 wide with 12 on either side gives -14, which becomes 1.
    const int inner = qMax(1, width - margins.left() - margins.right());
    int height = metrics.boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, text()).height();
    // With a limit of 2 and a line spacing of 16, a text 80 high is held to 32. Zero or less sets
    // no limit.
    if (m_maxLines > 0)
        height = qMin(height, m_maxLines * metrics.lineSpacing());
    // An empty text still takes the height of one line.
    return qMax(height, metrics.height()) + margins.top() + margins.bottom();
}

HomeEmpty::HomeEmpty(Theme &theme, const QString &text, QWidget *parent)
    : HomeText(theme, Fonts::system(13), Color::Token::muted, text, parent)
{
    setContentsMargins(0, 8, 0, 8);
    setWrapping();
}
