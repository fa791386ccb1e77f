#pragma once

#include <QTextDocument>
#include <QWidget>

namespace TestSupport {

//! The text a person reads in \a widget's tool tip: tool tips read markup only when
//! they find some.
inline QString shownToolTip(const QWidget &widget)
{
    QTextDocument tip;
    if (Qt::mightBeRichText(widget.toolTip()))
        tip.setHtml(widget.toolTip());
    else
        tip.setPlainText(widget.toolTip());
    return tip.toPlainText();
}

} // namespace TestSupport
