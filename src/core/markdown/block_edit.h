#pragma once

#include <QString>

#include <optional>

//! One block of a markdown document open for editing. While the document is the text
//! this edit last wrote (or opened), a save rebuilds it from the opened text with the
//! block replaced. When another version arrived meanwhile, the block's text goes into
//! that version instead, so its other changes stay, but only while the block there
//! still holds what this edit last put in it; otherwise the edit is refused.
class BlockEdit
{
public:
    //! Block \a index of \a content; an index past the last block is a new block after it.
    BlockEdit(const QString &content, qsizetype index);

    qsizetype index() const { return m_index; }
    //! The block's source when it was opened; empty for a new block.
    QString opened() const;

    //! The document to write for \a text, given the document as it is now; none when a
    //! newer version changed this block.
    std::optional<QString> apply(const QString &current, const QString &text) const;
    //! Records that \a document, a result of apply() for \a text given \a current, was written.
    void wrote(const QString &current, const QString &document, const QString &text);

private:
    QString m_base;   //!< the text the block index refers to
    QString m_last;   //!< the document as this edit last wrote or opened it
    qsizetype m_index;
    std::optional<QString> m_held; //!< what the block holds in m_last; none for a block not written yet
};
