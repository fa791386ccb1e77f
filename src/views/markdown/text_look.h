#pragma once

#include "views/markdown/inline.h"

#include <QColor>
#include <QFont>
#include <QMargins>

class QTextDocument;

//! How a piece of rendered text looks as a whole.
struct TextLook
{
    QFont font;
    QColor color;           // for runs that set no colour of their own
    qreal lineSpacing = 0;  // extra, between lines
    bool wrap = true;       // false: one line per source line, as wide as it needs
    QMargins insets;

    //! Writes \a runs into the empty \a document in this look, laid out on one line per
    //! paragraph; returns that width, insets included.
    int write(QTextDocument *document, const Inline::Runs &runs) const;
};
