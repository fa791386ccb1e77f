#pragma once

#include <QString>
#include <QTextDocument>

//! A tool tip that shows \a text exactly as it stands. Tool tips read markup when they
//! find it, so the text is escaped and marked as rich text; escaping alone would show
//! "&amp;" for "&".
inline QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}
