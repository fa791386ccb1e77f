/*
 * Keeps repeated saves of one block consistent by rebuilding from a fixed base text instead of
 * from the previous save. apply() computes the result without changing any state, so wrote() has
 * to follow each write for the next apply() to recognise the document as its own.
 */
#include "core/markdown/block_edit.h"

#include "core/markdown/doc_blocks.h"

BlockEdit::BlockEdit(const QString &content, qsizetype index)
    : m_base(content), m_last(content)
{
    const DocBlocks blocks(content);
    const bool adding = index < 0 || index >= blocks.count();
    m_index = adding ? blocks.count() : index;
    if (!adding)
        m_held = blocks.source(m_index);
}

QString BlockEdit::opened() const
{
    return DocBlocks(m_base).source(m_index);
}

std::optional<QString> BlockEdit::apply(const QString &current, const QString &text) const
{
    // Earlier saved text may have parsed as several blocks, which shifts the indices in m_last;
    // m_index is valid in m_base.
    if (current == m_last)
        return DocBlocks(m_base).replacing(m_index, text);
    const DocBlocks now(current);
    if (!m_held)
        return now.replacing(now.count(), text);
    if (now.source(m_index) != *m_held)
        return std::nullopt;
    return now.replacing(m_index, text);
}

void BlockEdit::wrote(const QString &current, const QString &document, const QString &text)
{
    if (current != m_last) {
        // Written into a newer version: indices now refer to it.
        const DocBlocks now(current);
        m_index = m_held ? m_index : now.count();
        m_base = current;
    }
    m_last = document;
    const QString block = DocBlocks::asBlock(text);
    // An emptied block is no longer in the document, so in a newer version its next text is
    // appended.
    m_held = block.isEmpty() ? std::optional<QString>() : block;
}
