#pragma once

#include <QString>
#include <QStringView>

namespace Texts {

//! \a text without spaces and tabs at either end; other white space stays.
inline QString trimmedOfSpacesAndTabs(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text.toString();
}

//! \a text without horizontal white space (tabs and space separators of any kind) at
//! either end; line breaks stay.
inline QString trimmedHorizontally(QStringView text)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text.toString();
}

} // namespace Texts
