/*
 * Estimates pixel height from character counts and font metrics, without laying out any text.
 */
#include "views/markdown/height_guess.h"

#include <QFontMetrics>

HeightGuess::HeightGuess(const QFont &font, qreal lineSpacing)
{
    const QFontMetrics metrics(font);
    m_line = metrics.lineSpacing() + qRound(lineSpacing);
    m_char = std::max(1, metrics.averageCharWidth());
}

int HeightGuess::operator()(QStringView markdown, int width) const
{
    const qsizetype perLine = std::max(1, width / m_char);
    qsizetype lines = 0;
    // Rounds up and counts an empty line as one: at 40 characters per line, 85 take 3 lines.
    for (const QStringView line : markdown.tokenize(u'\n'))
        lines += std::max<qsizetype>(1, (line.size() + perLine - 1) / perLine);
    return int(lines) * m_line;
}
