#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/planning_task_p.h"

#include <QWidget>

#include <optional>

class Account;
class LazyColumn;
class ProgressBar;
class ProjectModel;
class PushButton;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SprintStoryRow;
struct ScheduleStyle;
struct Styles;

//! One sprint on the sprints page: a header (chevron, name, state, dates, progress,
//! points), the goal, and while open its stories and, for planners, the actions of
//! its state: start or remove a planned sprint, complete a running one with the
//! choice where its unfinished stories go. A remove that would send stories back to
//! the backlog asks first. Edits run through the page's runner, which shows their
//! failures; how a start ended is reported through settled(). A change of its stories
//! alone changes its figures and the rows of those stories in place.
class SprintCard : public QWidget
{
    Q_OBJECT
public:
    SprintCard(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
               EditRunner run, QWidget *parent = nullptr);

    //! Shows \a sprint among \a all with its \a stories; keeps the user's choices.
    void set(const SprintRecord &sprint, const QList<SprintRecord> &all, const QList<StoryRow> &stories,
             bool planner, bool compact);
    //! Builds what it shows anew, in the colours and fonts of the style as it is now.
    void rebuild();

    const SprintRecord &sprint() const { return m_sprint; }
    bool isOpen() const;
    void toggle();
    QString stateLabel() const;
    QString datesLabel() const;
    //! "8/13 pt".
    QString pointsLabel() const;
    int pct() const;
    //! The note under the header: carried points or the empty sprint's hint.
    QString note() const;
    QStringList storyKeys() const;
    //! The widgets of the story rows built, in order: those near the view; none while folded.
    QList<QWidget *> storyRows() const;
    //! The take-out buttons of the story rows built, in order; none for non-planners.
    QList<PushButton *> takeOutButtons() const;
    PushButton *startButton() const { return m_start; }
    PushButton *removeButton() const { return m_remove; }
    PushButton *completeButton() const { return m_complete; }
    //! The question before a remove that moves stories; empty while not asking.
    QString removeQuestion() const;
    PushButton *confirmRemoveButton() const { return m_confirmRemove; }
    //! The completion panel's message; empty while it is closed.
    QString completionMessage() const;
    QComboBox *carryChoice() const { return m_carry; }
    PushButton *confirmCompleteButton() const { return m_confirmComplete; }
    PushButton *cancelCompleteButton() const { return m_cancelComplete; }

Q_SIGNALS:
    void openRequested(const QString &fileId);
    //! A start ended: none when it succeeded, else the sentence about its failure.
    void settled(const std::optional<QString> &failure);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    //! Whether what shows besides the story rows and the figures depends on \a before,
    //! the stories shown until now.
    bool needsRebuild(const QList<StoryRow> &before) const;
    //! Follows a change of the stories alone: figures, then rows in place.
    void followStories();
    QWidget *header();
    SprintStoryRow *storyRow(const StoryRow &story);
    //! Gives the rows' column the stories; rows it keeps show their story as it is now.
    void fillRows();
    void addOpenSection();
    void addCompletionPanel();
    void addRemoveQuestion();
    void start();
    void remove();
    void complete();
    void takeOut(const StoryRow &story);

    const ScheduleStyle &m_style;
    const Styles &m_styles;
    ProjectModel &m_model;
    Account &m_account;
    EditRunner m_run;

    SprintRecord m_sprint;
    QList<SprintRecord> m_all;
    QList<StoryRow> m_stories;
    bool m_planner = false;
    bool m_compact = false;

    std::optional<bool> m_expanded;
    bool m_completing = false;
    bool m_toNext = true;
    bool m_askingRemove = false;

    QVBoxLayout *m_layout;
    QLabel *m_note = nullptr;
    QLabel *m_pct = nullptr;
    QLabel *m_points = nullptr;
    ProgressBar *m_bar = nullptr;
    //! The story rows, built near the view only: a long sprint has hundreds.
    LazyColumn *m_rows = nullptr;
    //! The ids of the stories the rows' column holds, in order.
    QStringList m_rowKeys;
    int m_rowHeight = 0;
    QLabel *m_question = nullptr;
    QLabel *m_message = nullptr;
    QComboBox *m_carry = nullptr;
    PushButton *m_start = nullptr;
    PushButton *m_remove = nullptr;
    PushButton *m_complete = nullptr;
    PushButton *m_confirmRemove = nullptr;
    PushButton *m_confirmComplete = nullptr;
    PushButton *m_cancelComplete = nullptr;
};
