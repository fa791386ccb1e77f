#pragma once

#include "core/rows/project_records.h"
#include "views/stories/story_styles.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

class HomeEmpty;
class HomePanel;
class HomeText;
class ProgressBar;
class OpsCheck;
class QVBoxLayout;
struct HomeContext;

//! The DevOps lens: the release checklist, ticked off row by row, with its progress
//! bar, beside the deployment environments (three fifths and two fifths from 832 wide,
//! stacked below). The last failed toggle shows under the checklist until the next
//! click on any row.
class DevOpsSections : public QWidget
{
    Q_OBJECT
public:
    explicit DevOpsSections(const HomeContext &context, QWidget *parent = nullptr);

    HomePanel *checklistPanel() const { return m_checklistPanel; }
    ProgressBar *bar() const { return m_bar; }
    //! The rows in order.
    QList<OpsCheck *> checks() const;
    //! The failure sentence; empty when there is none.
    QString failure() const;
    //! The environment rows' texts in order: name, detail and status, each.
    QList<QStringList> environments() const;
    QString environmentsEmptyText() const;

    //! Toggles \a item as its row showed it.
    QCoro::Task<> toggle(ChecklistItem item);

private:
    void refreshChecklist();
    void refreshEnvironments();
    QWidget *environmentRow(const DeployEnvironment &environment, bool first);

    const HomeContext &m_context;
    HomePanel *m_checklistPanel;
    ProgressBarStyle m_barLook;  // green on the track, in the current appearance
    ProgressBar *m_bar;
    HomeEmpty *m_noItems;
    QVBoxLayout *m_rows;
    QList<OpsCheck *> m_checks;
    HomeText *m_failure;
    HomeEmpty *m_noEnvironments;
    QVBoxLayout *m_environmentRows;
    QList<DeployEnvironment> m_environments;
};
