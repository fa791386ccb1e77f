#pragma once

#include "views/planning/schedule_page.h"

#include <QMap>
#include <QPointer>

class PlanSprintForm;
class QLabel;
class QVBoxLayout;
class SprintCard;
class VelocityCard;

//! The sprints page: the number of sprints and the average pace, "Plan a sprint" for
//! planners, the velocity card and one card per sprint, the running one first. The
//! last failed action of any card shows under the header.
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
    void refresh() override;
    void dress() override;

private:
    void openPlan();

    VelocityCard *m_velocity;
    QLabel *m_empty;
    QVBoxLayout *m_cards;
    //! By sprint number; a card keeps its open and completing choices across changes.
    QMap<qint64, SprintCard *> m_byNumber;
    QPointer<PlanSprintForm> m_form;
};
