/*
 * Cuts a leading metadata block off by plain text matching, before any markdown parsing. One line
 * of ordinary prose between the markers is enough to keep the whole text, since the first "---"
 * may be a thematic break.
 */
#include "core/markdown/front_matter.h"

#include <QList>
#include <QStringView>

namespace Markdown {

namespace {

bool isBlank(QStringView line)
{
    for (const QChar c : line) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

bool isFrontMatterLine(QStringView line)
{
    return line.contains(u':') || isBlank(line) || line.startsWith(u"  ") || line.startsWith(u"- ");
}

} // namespace

QString dropFrontMatter(const QString &text)
{
    static const QString opening = QStringLiteral("---\n");
    static const QString closing = QStringLiteral("\n---\n");
    if (!text.startsWith(opening))
        return text;
    // For "---\na: b\n---\nText", close is 8 and the result starts at 8 + 5 = 13, at "Text".
    const qsizetype close = text.indexOf(closing, opening.size());
    if (close < 0)
        return text;
    const QStringView inside = QStringView(text).sliced(opening.size(), close - opening.size());
    for (const QStringView line : inside.split(u'\n', Qt::SkipEmptyParts)) {
        if (!isFrontMatterLine(line))
            return text;
    }
    return text.sliced(close + closing.size());
}

} // namespace Markdown
