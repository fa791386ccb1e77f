#pragma once

#include "core/rows/project_records.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class PaintedButton;
class ProjectRefresh;
class QPlainTextEdit;
class QVBoxLayout;

namespace Homes {

class EmptyNote;
class Text;
struct Context;

//! One comment: the author's face, a header (author, roles, the file it is on, a mark
//! while it waits to be sent, age) and the text; the signed-in member's own text in ink.
class CommentRow : public QWidget
{
    Q_OBJECT
public:
    CommentRow(const Context &context, const NoteComment &comment, QWidget *parent = nullptr);

    const NoteComment &comment() const { return m_comment; }
    Text *body() const { return m_body; }
    //! Shows or hides the mark saying the server doesn't have the comment yet.
    void setUnsent(bool unsent);
    bool isUnsentShown() const;

private:
    NoteComment m_comment;
    Text *m_body;
    QWidget *m_unsent;
};

//! The comments of the project, or of some files, oldest on top: the newest `limit`.
//! Members with a role write new ones in a composer of one to six lines; Return sends,
//! Shift+Return starts a line. Rows are kept by comment id and follow the store once
//! per event-loop turn; a comment kept to be sent later is marked until it is sent.
class CommentThread : public QWidget
{
    Q_OBJECT
public:
    //! `fileIds`: only comments on these files (none: every comment); `on`: the file a
    //! new comment is about (none: the project).
    CommentThread(const Context &context, std::optional<QStringList> fileIds, std::optional<QString> on,
                  const QString &placeholder, int limit, QWidget *parent = nullptr);

    QList<CommentRow *> rows() const;
    bool isEmptyShown() const;
    //! Null for a reader without a role.
    QPlainTextEdit *composer() const { return m_composer; }
    //! Shows or hides the composer of a writer; a reader has none.
    void setComposerShown(bool shown);
    PaintedButton *sendButton() const { return m_send; }
    //! The line about the last failed post; empty when there is none.
    QString failure() const;

    //! Posts the composer's text, trimmed: the composer empties at once; a refused post
    //! puts the text back (unless something was typed since) and says why.
    QCoro::Task<> send();

private:
    void refresh();
    void fitComposer();
    //! Marks the listed comments the Outbox keeps and is not sending now; whether any
    //! listed comment waits to be sent, sending or not.
    bool markUnsent();

    const Context &m_context;
    std::optional<QStringList> m_fileIds;
    std::optional<QString> m_on;
    int m_limit;
    QVBoxLayout *m_column;
    QVBoxLayout *m_list;
    EmptyNote *m_empty;
    QWidget *m_composerBox = nullptr;
    QPlainTextEdit *m_composer = nullptr;
    PaintedButton *m_send = nullptr;
    Text *m_failure;
    bool m_keptShown = false;
    QList<CommentRow *> m_rows;
    ProjectRefresh *m_refresh;
};

} // namespace Homes
