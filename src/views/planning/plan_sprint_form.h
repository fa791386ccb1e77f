#pragma once

#include <QDate>
#include <QDialog>

class ProjectModel;
class PushButton;
class QDateEdit;
class QLabel;
class Sheet;
class TextInput;
struct ScheduleStyle;
struct Styles;

//! The sheet that plans a new sprint: a name (the proposed one when left empty), a
//! goal and its first and last day, proposed from the sprints there are. It closes
//! only once the sprint is planned; a failure keeps it open with the reason. The end
//! never lies before the start: moving the start past it moves the end along.
class PlanSprintForm : public QDialog
{
    Q_OBJECT
public:
    PlanSprintForm(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, QWidget *parent = nullptr);

    //! Proposes the days again from the sprints and \a today.
    void propose(const QDate &today);

    qint64 nextNumber() const { return m_number; }
    Sheet *sheet() const { return m_sheet; }
    TextInput *nameField() const { return m_name; }
    TextInput *goalField() const { return m_goal; }
    QDateEdit *startField() const { return m_start; }
    QDateEdit *endField() const { return m_end; }
    PushButton *planButton() const { return m_plan; }
    PushButton *cancelButton() const { return m_cancel; }
    //! The reason the last plan failed; empty when none did.
    QString failure() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void plan();
    void finish(const QString &failure);
    void startMoved(const QDate &start);
    void fit();

    ProjectModel &m_model;
    qint64 m_number = 1;
    QDate m_lastStart;
    Sheet *m_sheet;
    TextInput *m_name;
    TextInput *m_goal;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QLabel *m_failure;
    PushButton *m_cancel;
    PushButton *m_plan;
};
