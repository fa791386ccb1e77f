#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/schedule_page.h"

#include <QCollator>
#include <QHash>
#include <QMap>
#include <QPointer>

class PlanSprintForm;
class QLabel;
class QVBoxLayout;
class SprintCard;
class VelocityCard;

//! The sprints page: the number of sprints and the average pace, "Plan a sprint" for
//! planners, the velocity card and one card per sprint, the running one first. The
//! last failed action of any card shows under the header. A change of some stories
//! changes only the cards of the sprints they were and are in.
class SprintsView : public SchedulePage
{
    Q_OBJECT
public:
    SprintsView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent = nullptr);

    PushButton *planButton() const { return action(); }
    VelocityCard *velocity() const { return m_velocity; }
    bool isEmptyShown() const;
    //! The cards in the order shown.
    QList<SprintCard *> cards() const;
    //! The plan-sprint sheet while it is open.
    PlanSprintForm *planForm() const;

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void refresh(const FileChanges &changes) override;
    void dress() override;
    void restyle() override;

private:
    //! Sorts every story into the list of its sprint.
    void sortAll();
    //! Moves the changed stories \a ids among the lists of their sprints.
    void follow(const QSet<QString> &ids);
    void openPlan();

    VelocityCard *m_velocity;
    QLabel *m_empty;
    QVBoxLayout *m_cards;
    //! By sprint number; a card keeps its open and completing choices across changes.
    QMap<qint64, SprintCard *> m_byNumber;
    //! Every story in key order, and by the number of its sprint (0: the backlog).
    QList<StoryRow> m_storyList;
    QHash<qint64, QList<StoryRow>> m_stories;
    //! The sprint of each story held, by file id.
    QHash<QString, qint64> m_sprintOf;
    QCollator m_collator;
    QPointer<PlanSprintForm> m_form;
};
