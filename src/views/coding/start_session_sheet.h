#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>

class ProjectModel;
class PushButton;
class QLabel;
class QSpinBox;
class Sheet;
class TextArea;
struct Styles;

//! The sheet before Vantoly codes a story: the branch the work goes to, an optional
//! note for the agent, the credit limit (at least 100, raised when the field is left),
//! whose name the commits carry, and whether the session will wait for a slot. Start
//! sends the start and then the note; once the session exists, pressing again only
//! retries the note, and the note goes out even when the sheet closed meanwhile.
class StartSessionSheet : public QDialog
{
    Q_OBJECT
public:
    StartSessionSheet(const Styles &styles, ProjectModel &model, const QString &fileId, const QString &key,
                      const QString &title, QWidget *parent = nullptr);

    //! The signed-in user's address, for the co-author line.
    void setEmail(const QString &email);

    Sheet *sheet() const { return m_sheet; }
    TextArea *noteField() const { return m_note; }
    QSpinBox *capField() const { return m_cap; }
    PushButton *startButton() const { return m_start; }
    PushButton *cancelButton() const { return m_cancel; }
    QString branch() const;
    QString limitLine() const;
    QString failure() const;
    QString coAuthorLine() const;

    //! Starts the session, or sends only the note when it started already.
    void start();

private:
    void refresh();
    void finished(const std::optional<QString> &failure);

    const Styles &m_styles;
    ProjectModel &m_model;
    QString m_fileId;
    QString m_key;
    QString m_title;
    QString m_email;
    //! The session started by this sheet, once it exists.
    std::optional<QString> m_started;
    Sheet *m_sheet;
    QLabel *m_branch;
    TextArea *m_note;
    QSpinBox *m_cap;
    QLabel *m_dollars;
    QLabel *m_coAuthor;
    QLabel *m_limit;
    QLabel *m_failure;
    PushButton *m_cancel;
    PushButton *m_start;
};
