/*
 * Maps the parser's block positions onto whole lines of the source, so that a block can be read or
 * replaced without reprinting the rest of the document. The constructor fills the lines and spans
 * once, and every other member works from these two lists. replacing() returns a new text and
 * leaves the object as it was, so indices into a changed text need a new DocBlocks.
 */
#include "core/markdown/doc_blocks.h"

#include "core/markdown/markdown_document.h"

#include <algorithm>

namespace {

//! Empty once spaces and tabs are trimmed; a carriage return is not blank.
bool isBlank(const QString &line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

} // namespace

DocBlocks::DocBlocks(const QString &text)
    : m_lines(text.split(QLatin1Char('\n')))
{
    const qsizetype lastLine = m_lines.size() - 1;
    const Markdown::Document document(text);
    for (const Markdown::Node &block : document.blocks()) {
        const std::optional<Markdown::SourceRange> range = block.range();
        if (!range)
            continue;
        const qsizetype first = range->start.line - 1;
        // A block that ends at column 1 ended with the line before.
        qsizetype last = range->end.column < 2 && range->start.line < range->end.line ? range->end.line - 2
                                                                                       : range->end.line - 1;
        last = std::min(std::max(last, first), lastLine);
        // Trailing blank lines are given back as separators, but the first line is always kept.
        while (first < last && isBlank(m_lines.at(last)))
            --last;
        if (first >= 0 && last >= first)
            m_spans.append({first, last});
    }
}

QString DocBlocks::source(qsizetype index) const
{
    if (index < 0 || index >= m_spans.size())
        return {};
    const Span span = m_spans.at(index);
    return m_lines.mid(span.first, span.last - span.first + 1).join(QLatin1Char('\n'));
}

QStringList DocBlocks::sources() const
{
    QStringList result;
    result.reserve(m_spans.size());
    for (qsizetype i = 0; i < m_spans.size(); ++i)
        result.append(source(i));
    return result;
}

QString DocBlocks::asBlock(const QString &text)
{
    const auto isBreak = [](QChar c) {
        return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028)
            || c == QChar(0x2029);
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBreak(text.at(from)))
        ++from;
    while (to > from && isBreak(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString DocBlocks::replacing(qsizetype index, const QString &text) const
{
    const QString trimmed = asBlock(text);
    if (index >= 0 && index < m_spans.size()) {
        const Span span = m_spans.at(index);
        // Taking one blank line along keeps the spacing even: removing "b" from "a\n\nb\n\nc"
        // leaves "a\n\nc".
        qsizetype removed = span.last - span.first + 1;
        if (trimmed.isEmpty() && span.last + 1 < m_lines.size() && isBlank(m_lines.at(span.last + 1)))
            ++removed;
        QStringList result = m_lines.first(span.first);
        if (!trimmed.isEmpty())
            result.append(trimmed.split(QLatin1Char('\n')));
        result.append(m_lines.sliced(span.first + removed));
        return result.join(QLatin1Char('\n'));
    }
    if (trimmed.isEmpty())
        return m_lines.join(QLatin1Char('\n'));
    // Blank lines at the end are dropped first so that exactly one separates the new block: "a\n"
    // plus "b" becomes "a\n\nb\n". A blank document gets no separator and becomes "b\n".
    QStringList lines = m_lines;
    while (!lines.isEmpty() && isBlank(lines.last()))
        lines.removeLast();
    if (!lines.isEmpty())
        lines.append(QString());
    lines.append(trimmed.split(QLatin1Char('\n')));
    lines.append(QString());
    return lines.join(QLatin1Char('\n'));
}
