#pragma once

#include <QList>
#include <QString>
#include <QStringList>

//! A markdown text as its top-level blocks, each a range of whole source lines. Lines
//! in no block are the blank lines between blocks and what the parser keeps in none
//! (link reference definitions).
class DocBlocks
{
public:
    //! The first and last line index of one block, both inclusive.
    struct Span
    {
        qsizetype first;
        qsizetype last;

        friend bool operator==(const Span &, const Span &) = default;
    };

    explicit DocBlocks(const QString &text);

    //! The text split at every "\n"; a carriage return stays part of its line.
    const QStringList &lines() const { return m_lines; }
    const QList<Span> &spans() const { return m_spans; }
    qsizetype count() const { return m_spans.size(); }

    //! The block's lines joined with "\n"; empty for an index outside the blocks.
    QString source(qsizetype index) const;
    //! Every block's source, in order.
    QStringList sources() const;
    //! The whole text with the block replaced by \a text (line breaks at both ends trimmed
    //! first). An empty text removes the block and one blank line after it; an index past
    //! the blocks appends the text after one blank line, ending with a line feed.
    QString replacing(qsizetype index, const QString &text) const;

    //! \a text as a block: line breaks at both ends trimmed, spaces kept.
    static QString asBlock(const QString &text);

private:
    QStringList m_lines;
    QList<Span> m_spans;
};
