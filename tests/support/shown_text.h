#pragma once

#include <QLabel>
#include <QTextDocument>

namespace TestSupport {

//! The text a person reads in \a label: markup counts as markup where the label's text
//! format lets it, so a name like "<b>Bold</b>" reads "Bold" there.
inline QString shownText(const QLabel &label)
{
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

//! The shown text of every visible label in \a widget.
inline QStringList shownTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&widget))
            texts.append(shownText(*label));
    }
    return texts;
}

} // namespace TestSupport
