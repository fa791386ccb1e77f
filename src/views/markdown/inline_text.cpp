/*
 * Shows formatted runs in a QTextBrowser without frame, scroll bars or viewport background, sized
 * to its text instead of scrolling. Both size hints rely on heightForWidth, which measures on the
 * displayed document itself and remembers the last width asked for. Clicked links arrive through
 * anchorClicked and open only when Markdown::opens allows them.
 */
#include "views/markdown/inline_text.h"

#include "core/markdown/links.h"

#include <QDesktopServices>
#include <QTextDocument>

#include <cmath>

InlineText::InlineText(const Inline::Runs &runs, const TextLook &look, QWidget *parent)
    : QTextBrowser(parent)
    , m_wrap(look.wrap)
    , m_insets(look.insets)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(m_insets);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);
    // Keeps the browser from loading a clicked link in place of the text; anchorClicked is still
    // emitted.
    setOpenLinks(false);
    setLineWrapMode(m_wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const QSizePolicy::Policy grows = m_wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed;
    QSizePolicy policy(grows, grows);
    policy.setHeightForWidth(m_wrap);
    setSizePolicy(policy);

    m_natural = look.write(document(), runs);

    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (Markdown::opens(url))
            QDesktopServices::openUrl(url);
    });
}

int InlineText::heightForWidth(int width) const
{
    if (width == m_measuredWidth)
        return m_measuredHeight;
    QTextDocument *text = document();
    const qreal before = text->textWidth();
    const int inner = qMax(1, width - m_insets.left() - m_insets.right());
    text->setTextWidth(m_wrap ? inner : -1);
    m_measuredWidth = width;
    m_measuredHeight = int(std::ceil(text->size().height())) + m_insets.top() + m_insets.bottom();
    // The widget displays this same document, so its former width is put back once the height is
    // known.
    if (before != text->textWidth())
        text->setTextWidth(before);
    return m_measuredHeight;
}

QSize InlineText::sizeHint() const
{
    return {m_natural, heightForWidth(m_natural)};
}

QSize InlineText::minimumSizeHint() const
{
    if (!m_wrap)
        return sizeHint();
    return {m_insets.left() + m_insets.right(), heightForWidth(m_natural)};
}
