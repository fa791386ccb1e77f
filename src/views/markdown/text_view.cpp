/*
 * Picks the text widget by scale: DrawnText for chat, InlineText for any other.
 */
#include "views/markdown/text_view.h"

#include "views/markdown/drawn_text.h"
#include "views/markdown/inline_text.h"

QWidget *textView(const Inline::Runs &runs, const TextLook &look, DocScale scale, QWidget *parent)
{
    if (scale == DocScale::chat)
        return new DrawnText(runs, look, parent);
    return new InlineText(runs, look, parent);
}
