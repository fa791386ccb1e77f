#pragma once

#include <QString>
#include <QTextDocument>

// Texts from users or servers shown where Qt would read them as more than text.

//! A tool tip that shows \a text exactly as it stands. Tool tips read markup when they
//! find it, so the text is escaped and marked as rich text; escaping alone would show
//! "&amp;" for "&".
inline QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

//! A menu item's or section's text that shows \a text as it stands: a single "&" would
//! mark the next letter as the item's shortcut and disappear.
inline QString plainMenuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}
