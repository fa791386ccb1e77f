#pragma once

#include "views/project/project_refresh.h"
#include "views/planning/planning_task_p.h"
#include "views/planning/schedule_style.h"

#include <QWidget>

class Account;
class ProjectModel;
class PushButton;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Theme;

//! The frame the sprints and roadmap pages share: a page that scrolls down over the
//! background, its header (title, hint, and an action for planners), the sentence
//! about the last failed change, and a refresh once per turn of the event loop after
//! the project, the account's people, the size or the theme change, told which files
//! changed.
class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    QString hint() const;
    //! The sentence about the last failed change; empty when there is none.
    QString failure() const;

protected:
    SchedulePage(ProjectModel &model, Account &account, Theme &theme, const QString &title, const QString &action,
                 int spacing, QWidget *parent);

    //! Follows the \a changes of the project's files and whatever else changed.
    virtual void refresh(const FileChanges &changes) = 0;
    //! Refreshes at once; the constructors of pages call it last.
    void refreshNow() { m_refresh->now(); }
    //! Gives the labels their fonts and colours; again after a change of theme.
    virtual void dress();
    //! Drops what was built with the colours and fonts of the theme before, for the
    //! refresh that follows to build it anew.
    virtual void restyle() = 0;

    //! The column under the header and the failure; it spans the page from edge to edge.
    QVBoxLayout *column() const { return m_column; }
    QScrollArea *scroll() const { return m_scroll; }
    QWidget *page() const { return m_page; }
    PushButton *action() const { return m_action; }
    void setHint(const QString &hint);
    //! Shows the action to planners only: beside the heading while both fit \a width,
    //! else under it.
    void placeHeader(int width, bool planner);
    //! Whether the signed-in member plans sprints and releases.
    bool isPlanner() const;
    //! Shows the sentence of a failed change; none, after a success, takes it away.
    void showFailure(const std::optional<QString> &sentence);
    //! Runs edits whose failures this page shows.
    EditRunner runner();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    ProjectModel &m_model;
    Account &m_account;
    Theme &m_theme;
    ScheduleStyle m_style;

private:
    QScrollArea *m_scroll;
    QWidget *m_page;
    QVBoxLayout *m_column;
    QBoxLayout *m_header;
    QLabel *m_title;
    QLabel *m_hint;
    PushButton *m_action;
    QLabel *m_failure;
    ProjectRefresh *m_refresh;
};
