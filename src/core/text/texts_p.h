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

} // namespace Texts
