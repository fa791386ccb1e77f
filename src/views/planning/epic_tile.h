#pragma once

#include "core/rows/planning_rows.h"
#include "views/planning/planning_task_p.h"

#include <QStringList>
#include <QWidget>

class Account;
class LayoutButton;
class ProgressBar;
class ProjectModel;
class PushButton;
class QBoxLayout;
class QLabel;
class StatusPill;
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
    QString id() const { return m_epic.id; }
    //! Shows \a epic instead, in place.
    void set(const EpicRow &epic);
    //! Offers the releases \a names in the release control's menu.
    void setNames(const QStringList &names);
    QString countLine() const;
    //! The release control; null for non-planners.
    PushButton *releaseButton() const { return m_release; }
    //! Whether the count line stands above the release control.
    bool isStacked() const;
    //! Sets the epic's release to \a name, or none for an empty name.
    void setRelease(const QString &name);

Q_SIGNALS:
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    //! Stacks the count line over the release control when the two don't fit side by side.
    void placeCount();

    const ScheduleStyle &m_style;
    ProjectModel &m_model;
    Account &m_account;
    EditRunner m_run;
    EpicRow m_epic;
    QStringList m_names;
    LayoutButton *m_title;
    QLabel *m_key;
    QLabel *m_name;
    StatusPill *m_status;
    ProgressBar *m_bar;
    QLabel *m_pct;
    QLabel *m_count;
    PushButton *m_release = nullptr;
    QBoxLayout *m_countRow;
};
