#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/planning_task_p.h"

#include <QStringList>
#include <QWidget>

class Account;
class ProjectModel;
class PushButton;
class QBoxLayout;
class QLabel;
struct ScheduleStyle;
struct Styles;

//! One epic on the roadmap: its key and title (opening its file), status and
//! progress, a count of its stories and points and, for planners, a menu that moves
//! it to another release or out of every release. Its stories without a release of
//! their own follow it.
class EpicTile : public QWidget
{
    Q_OBJECT
public:
    EpicTile(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
             EditRunner run, const EpicRow &epic, const QStringList &names, bool planner, QWidget *parent = nullptr);

    const EpicRow &epic() const { return m_epic; }
    QString countLine() const;
    //! The release control; null for non-planners.
    PushButton *releaseButton() const { return m_release; }
    //! Whether the count line stands above the release control.
    bool isStacked() const;
    //! Sets the epic's release to \a name, or none for an empty name.
    void set(const QString &name);

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const ScheduleStyle &m_style;
    ProjectModel &m_model;
    Account &m_account;
    EditRunner m_run;
    EpicRow m_epic;
    QLabel *m_count;
    PushButton *m_release = nullptr;
    QBoxLayout *m_countRow;
};
