#pragma once

#include "core/markdown/block_edit.h"
#include "views/documents/block_renderer.h"
#include "views/markdown/height_guess.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class BlockField;
class LazyColumn;
class ProjectModel;
class QTimer;
struct DocStyles;

//! A markdown document as a column of its top-level blocks that a member who may edit
//! changes one block at a time: a click turns a block into a field holding its source;
//! the whole document is saved as the file's draft 0.6 s after typing stops, and at
//! once when the field closes (Done, Escape, focus leaving, the view going away).
//! Saves go into the current text while the block still holds what this view last put
//! there, so newer versions keep their other changes.
class EditableDoc : public QWidget
{
    Q_OBJECT
public:
    EditableDoc(const DocStyles &style, ProjectModel &model, const QString &fileId, const QString &content,
                bool editable, bool hideStatusLine, BlockRenderer render, QWidget *parent = nullptr);
    ~EditableDoc() override;

    //! The text shown; a new one redraws the blocks and keeps an open field as it is.
    void setContent(const QString &content);
    QString content() const { return m_content; }
    void setEditable(bool editable);

    //! The open block's index (the block count for a new block after the last); none while reading.
    std::optional<qsizetype> editing() const;
    //! The open field's editor; null while reading.
    class QPlainTextEdit *field() const;
    //! The block rows built, in order; a hidden status line has none.
    QList<QWidget *> blockRows() const;
    //! The column of rows, the open field and the append button.
    LazyColumn *column() const { return m_column; }
    //! "Add a paragraph", or "Start writing" on an empty document; null when not editable
    //! or not built.
    QAbstractButton *appendButton() const { return m_append; }

    //! Opens block \a index; the block count adds a new block after the last.
    void open(qsizetype index);
    //! Closes the open field, saving its text at once when it changed.
    void finish();

Q_SIGNALS:
    //! A save failed; \a message says why, \a unsaved is the document to send again (empty
    //! when there is none). A save kept to be sent later is no failure.
    void failed(const QString &message, const QString &unsaved);
    //! A save reached the server.
    void saved();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void schedule();
    void save();
    //! The document as the store holds it: ahead of the content shown while the redraw
    //! that follows a save is on its way (or while its screen is building a new page).
    QString current() const;
    //! The document to write for the field's text; reports a block changed meanwhile.
    std::optional<QString> next(const BlockEdit &edit, const QString &text);
    //! Closes the field and starts the save of a changed block, without redrawing.
    void endEdit();

    const DocStyles &m_style;
    QPointer<ProjectModel> m_model;
    const QString m_fileId;
    QString m_content;
    bool m_editable;
    const bool m_hideStatusLine;
    BlockRenderer m_render;
    LazyColumn *m_column;
    //! The block each item of the column shows or opens.
    QList<qsizetype> m_blockOfItem;
    HeightGuess m_guess;
    QPointer<QAbstractButton> m_append;
    BlockField *m_field = nullptr;
    std::optional<BlockEdit> m_edit;
    //! The text of the last save started by finish() until it comes back as the content.
    std::optional<QString> m_written;
    QTimer *m_autosave;
    //! Set while the view hides: its window may be in its destructor, so no rows are placed.
    bool m_hiding = false;
};
