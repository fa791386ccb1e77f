#pragma once

#include "core/coding/code_rows.h"
#include "core/rows/account_rows.h"
#include "views/controls/composer_box.h"
#include "views/theme/control_styles.h"
#include "views/theme/form_styles.h"

#include <QDateTime>
#include <QFrame>
#include <QHash>

#include <functional>
#include <optional>

class Dot;
class ElidingLabel;
class LinkButton;
class FirstFit;
class ProjectModel;
class PushButton;
class QLabel;
class QTimer;
class QToolButton;
class QVBoxLayout;
class Spinner;
class TextArea;
struct Styles;

//! A coding session live on its story's card: what the agent does (heading, status icon,
//! time, credits, branch, steps), its question, its summary and pull request, and, for
//! the person who started it or a tech lead, stop, steer, answer and continue. Server
//! texts show as plain text; only an http(s) pull-request address becomes a link.
class SessionPanel : public QFrame
{
    Q_OBJECT
public:
    SessionPanel(const Styles &styles, ProjectModel &model, QWidget *parent = nullptr);

    void setSession(const CodeSession &session);
    void setPeople(const QHash<QString, Person> &people);
    //! The present moment the elapsed time is measured to.
    void setClock(std::function<QDateTime()> now);

    const CodeSession &session() const { return m_session; }
    QString heading() const;
    QString subLine() const;
    QString credits() const;
    //! The texts of the steps shown, in order.
    QStringList shownSteps() const;
    QString paragraph() const;
    QString failure() const;
    QToolButton *showAllButton() const { return m_showAll; }
    PushButton *stopButton() const { return m_stop; }
    //! Grows with its text from one line to six; Return sends, Shift+Return starts a line.
    TextArea *composer() const { return m_text; }
    PushButton *sendButton() const { return m_send; }
    //! "Open on <host>", shown with a pull request's address; opens it in the browser.
    LinkButton *prLink() const { return m_link; }
    //! The mark of a session waiting for an answer, in the icon's place.
    Dot *askingDot() const { return m_dot; }
    //! 0 while the header stands on one line, 1 while it takes two.
    int headerArrangement() const;

    //! Sends a message of \a kind: "stop", or the composer's text as "instruction" or "answer".
    void send(const QString &kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    std::optional<Person> starter() const;

    const Styles &m_styles;
    ProjectModel &m_model;
    CodeSession m_session;
    QHash<QString, Person> m_people;
    std::function<QDateTime()> m_now;
    bool m_busy = false;
    bool m_allSteps = false;
    std::optional<QString> m_failure;
    QString m_composerKind;
    ComposerBoxStyle m_boxStyle;
    FieldStyle m_fieldStyle;
    LinkButtonStyle m_linkStyle;

    QLabel *m_icon;
    Dot *m_dot;
    Spinner *m_spinner;
    FirstFit *m_header = nullptr;
    ElidingLabel *m_heading;
    QLabel *m_sub;
    QLabel *m_credits;
    PushButton *m_stop;
    QLabel *m_branch;
    QVBoxLayout *m_content;
    QLabel *m_paragraph;
    QToolButton *m_showAll;
    QWidget *m_steps;
    QVBoxLayout *m_stepRows;
    QLabel *m_question;
    QWidget *m_questionBox;
    QLabel *m_summary;
    QLabel *m_commits;
    LinkButton *m_link;
    ComposerBox *m_composerBox;
    TextArea *m_text;
    PushButton *m_send;
    QLabel *m_hint;
    QLabel *m_failureLabel;
    QTimer *m_tick;
};
