#pragma once

#include "core/rows/planning_rows.h"
#include "core/rows/project_records.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>

class FirstFit;
class PushButton;
class QPlainTextEdit;
class StatusPill;

namespace Homes {
class Text;
struct Context;
} // namespace Homes

namespace Homes::Qa {

class CaseRow;

//! The verify pane of one story: the criteria of the version it is verified against,
//! each with the cases that check it, the criteria a newer draft adds, how the cases
//! stand, and the QA controls: case verdicts, a bug report in the chat, passing the
//! story, and sending it back with a reason. It makes sure the story has cases the
//! first time it is shown. Every edit clears the failure sentence, runs without the
//! pane waiting for it, and shows "Couldn't save it: …" when it fails; passing and
//! sending back announce themselves through `say` once the status change succeeded.
//! The pane is made for one story: another story gets a new pane.
class VerifyPane : public QWidget
{
    Q_OBJECT
public:
    //! Shows a notice in the home's toast; reaches the home, which outlives the pane.
    using Say = std::function<void(const QString &title, const std::optional<QString> &detail)>;
    using Edit = std::function<QCoro::Task<>()>;

    VerifyPane(const Context &context, const StoryRow &row, const QList<TestCase> &cases, Say say,
               QWidget *parent = nullptr);

    //! The story and its cases as they stand now (same story id), shown in place.
    void setStory(const StoryRow &row, const QList<TestCase> &cases);
    const StoryRow &row() const { return m_row; }

    //! Clears the failure and runs `edit` in its own task; a failure sets the sentence.
    void save(Edit edit);
    //! A verdict for a case: "untested" when it already has it; a new "fail" starts a bug report.
    void set(TestCase testCase, const QString &verdict);
    //! Opens the story and the chat with a bug prompt quoting `text`, when given.
    void startBug(const QString &text);
    //! Moves the story to done, then announces it.
    void pass();
    //! Opens or closes the send-back form; opening focuses the reason.
    void setSendingBack(bool open);
    bool isSendingBack() const;
    //! Sends the story back to its owner with the typed reason as note, then as comment.
    void submit();

    // What the pane shows, for tests.
    QStringList criteria() const { return m_criteria; }
    QStringList draftCriteria() const { return m_drafts; }
    QList<CaseRow *> caseRows() const;
    //! The summary, "2 of 3 pass · 1 failing".
    QString summary() const;
    //! The sentence under the verdict controls, when they show one instead of buttons.
    std::optional<QString> verdictNote() const;
    //! "Log bug in chat", "Send back" and "Pass story"; null while they are not shown.
    PushButton *logBugButton() const { return m_logBug; }
    PushButton *sendBackButton() const { return m_sendBack; }
    PushButton *passButton() const { return m_pass; }
    PushButton *submitButton() const { return m_submit; }
    PushButton *cancelButton() const { return m_cancel; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    std::optional<QString> failure() const;
    //! The owner's first name, as the send-back form and its toast use it.
    QString ownerFirstName() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildFooter();
    void buildSendBackForm();
    //! Recomputes what the story and cases show, rebuilding only what changed.
    void refresh();
    void rebuildCriteria();
    void rebuildVerdict();
    void setFailure(const std::optional<QString> &failure);
    bool judge() const;
    bool open() const;
    QString ownerName() const;
    void updateReasonBox();

    const Context &m_context;
    StoryRow m_row;
    QList<TestCase> m_cases;
    Say m_say;
    bool m_ensured = false;

    QStringList m_criteria;
    QStringList m_drafts;
    //! The case ids under each criterion, as the criteria block shows them.
    QList<QStringList> m_shownCases;
    //! judge, open and all-pass, and the status, as the verdict controls show them.
    std::optional<std::tuple<bool, bool, bool, QString>> m_verdictState;

    Text *m_key;
    Text *m_owner;
    StatusPill *m_status;
    Text *m_title;
    Text *m_changed;
    QWidget *m_criteriaBlock = nullptr;
    QWidget *m_criteriaHolder;
    Text *m_summary;
    QWidget *m_verdict;
    PushButton *m_logBug = nullptr;
    PushButton *m_sendBack = nullptr;
    PushButton *m_pass = nullptr;
    Text *m_verdictNote = nullptr;
    QWidget *m_form;
    QWidget *m_reasonBox;
    QPlainTextEdit *m_reason;
    PushButton *m_submit;
    PushButton *m_cancel;
    Text *m_failure;
};

} // namespace Homes::Qa
