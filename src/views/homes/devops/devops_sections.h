#pragma once

#include "core/rows/project_records.h"
#include "views/stories/story_styles.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

class ProgressBar;
class QVBoxLayout;

namespace Homes {
class EmptyNote;
class Panel;
class Text;
struct Context;
} // namespace Homes

namespace Homes::DevOps {

class ChecklistRow;

//! The DevOps lens: the release checklist, ticked off row by row, with its progress
//! bar, beside the deployment environments (three fifths and two fifths from 832 wide,
//! stacked below). The last failed toggle shows under the checklist until the next
//! click on any row.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    Panel *checklistPanel() const { return m_checklistPanel; }
    ProgressBar *bar() const { return m_bar; }
    //! The rows in order.
    QList<ChecklistRow *> checks() const;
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

    const Context &m_context;
    Panel *m_checklistPanel;
    ProgressBarStyle m_barLook;  // green on the track, in the current appearance
    ProgressBar *m_bar;
    EmptyNote *m_noItems;
    QVBoxLayout *m_rows;
    QList<ChecklistRow *> m_checks;
    Text *m_failure;
    EmptyNote *m_noEnvironments;
    QVBoxLayout *m_environmentRows;
    QList<DeployEnvironment> m_environments;
};

} // namespace Homes::DevOps
