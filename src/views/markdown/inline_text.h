#pragma once

#include "views/markdown/text_look.h"

#include <QTextBrowser>

//! Rendered inline text: selectable, its links followed by a click (only those
//! Markdown::opens allows, in the desktop's default application), as high as its
//! text is at the width it gets. Its background is transparent.
class InlineText : public QTextBrowser
{
    Q_OBJECT
public:
    InlineText(const Inline::Runs &runs, const TextLook &look, QWidget *parent = nullptr);

    //! Its width on one line, insets included.
    int naturalWidth() const { return m_natural; }

    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;
    //! Its natural width, and its height at it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool m_wrap;
    QMargins m_insets;
    int m_natural = 0;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
