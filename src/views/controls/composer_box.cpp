/*
 * Paints a rounded frame around an input field and changes its outline with the field's focus.
 * followFocusOf() watches the field through an event filter, which feeds setFocused(), and that
 * repaints only on a change.
 */
#include "views/controls/composer_box.h"

#include "views/controls/rounded_frame.h"
#include "views/theme/fonts.h"
#include "views/theme/tokens.h"

#include <QEvent>
#include <QPainter>

using Color::Token;

ComposerBoxStyle ComposerBoxStyle::build(const Tokens &colors)
{
    ComposerBoxStyle style;
    style.font = Fonts::system(14);
    style.text = colors[Token::ink];
    style.placeholder = colors[Token::muted];
    style.fill = colors[Token::bg];
    style.outline = colors[Token::lineStrong];
    style.focusOutline = colors[Token::muted];
    return style;
}

// Keeps the text colours and font but makes fill and outlines transparent, so that only the box's
// own frame shows and not a second one inside it.
FieldStyle ComposerBoxStyle::field() const
{
    FieldStyle style;
    style.text = text;
    style.placeholder = placeholder;
    style.fill = Qt::transparent;
    style.outline = Qt::transparent;
    style.focusOutline = Qt::transparent;
    style.font = font;
    style.height = 0;
    return style;
}

ComposerBox::ComposerBox(const ComposerBoxStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
}

void ComposerBox::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    update();
}

void ComposerBox::followFocusOf(QWidget *field)
{
    m_field = field;
    field->installEventFilter(this);
    // The field may already have focus, and no event would report that.
    setFocused(field->hasFocus());
}

bool ComposerBox::eventFilter(QObject *watched, QEvent *event)
{
    // Qt moves the focus before sending these events, so hasFocus() already gives the new state
    // for both.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(m_field->hasFocus());
    return QWidget::eventFilter(watched, event);
}

void ComposerBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()),
                        {m_style.fill, m_focused ? m_style.focusOutline : m_style.outline, m_style.radius, m_style.outlineWidth});
}
