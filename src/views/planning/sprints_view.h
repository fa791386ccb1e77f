#pragma once

#include "views/planning/planning_task_p.h"
#include "views/planning/schedule_style.h"

#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class Account;
class PlanSprintForm;
class ProjectModel;
class PushButton;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SprintCard;
class Theme;
class VelocityCard;

//! The sprints page: the number of sprints and the average pace, "Plan a sprint" for
//! planners, the velocity card and one card per sprint, the running one first. The
//! last failed action of any card shows under the header.
class SprintsView : public QWidget
{
    Q_OBJECT
public:
    SprintsView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent = nullptr);

    QString hint() const;
    PushButton *planButton() const { return m_plan; }
    QString failure() const;
    VelocityCard *velocity() const { return m_velocity; }
    bool isEmptyShown() const;
    //! The cards in the order shown.
    QList<SprintCard *> cards() const;
    //! The plan-sprint sheet while it is open.
    PlanSprintForm *planForm() const;

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void dress();
    void openPlan();
    void showFailure(const QString &sentence);
    EditRunner runner();

    ProjectModel &m_model;
    Account &m_account;
    Theme &m_theme;
    ScheduleStyle m_style;

    QScrollArea *m_scroll;
    QWidget *m_page;
    QBoxLayout *m_header;
    QLabel *m_title;
    QLabel *m_hint;
    PushButton *m_plan;
    QLabel *m_failure;
    VelocityCard *m_velocity;
    QLabel *m_empty;
    QVBoxLayout *m_cards;
    //! By sprint number; a card keeps its open and completing choices across changes.
    QMap<qint64, SprintCard *> m_byNumber;
    QPointer<PlanSprintForm> m_form;
    QTimer m_refresh;
};
