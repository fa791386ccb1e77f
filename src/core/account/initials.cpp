/*
 * Cuts text at the borders of user-perceived characters and builds initials from such cuts.
 * initials() splits the name with words() and takes its letters through leading(), so a letter
 * with combining marks is not torn apart.
 */
#include "core/account/initials.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <utility>

namespace {

QStringList words(const QString &text)
{
    QStringList result;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // Taking the word and emptying it in one step readies it for the next; runs of white
            // space add no empty words.
            if (!word.isEmpty())
                result.append(std::exchange(word, {}));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        result.append(word);
    return result;
}

} // namespace

namespace People {

QString leading(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count && end != -1 && end < text.size(); ++i)
        end = finder.toNextBoundary();
    return text.left(end == -1 ? text.size() : end);
}

QString leading(const QString &text, int count, qsizetype maxBytes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (int i = 0; i < count && end < text.size(); ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        bytes += QStringView(text).sliced(end, next - end).toUtf8().size();
        // A character that would pass the limit is left out whole: "éé" with 3 bytes allowed
        // counts 2, then 4, and yields "é".
        if (bytes > maxBytes)
            break;
        end = next;
    }
    return text.left(end);
}

QString initials(const QString &name)
{
    const QStringList parts = words(name);
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return leading(parts.first(), 2).toUpper();
    // "Ann Lee Smith" gives "AL".
    return (leading(parts.at(0), 1) + leading(parts.at(1), 1)).toUpper();
}

} // namespace People
