#pragma once

#include "core/homes/lifecycle.h"
#include "core/homes/sprint_figures.h"
#include "core/rows/planning_records.h"
#include "views/controls/painted_button.h"

#include <QWidget>

class ProjectRefresh;
class QVBoxLayout;
class Theme;

namespace Homes {
class Panel;
struct Context;
} // namespace Homes

namespace Homes::Delivery {

class BoardSummary;
class ChangeRequests;
class Docs;
class Epics;
class Needs;
class NextSprint;
class NextUp;
class PhaseTracker;
class ReleaseHero;
class RiskRegister;
class ShippedPanel;
class TrendsPanel;

//! The hint of the burndown panel: "Sprint 4 · Mar 3 to Mar 14 · on pace"; without a
//! pace (no stories in the sprint) it ends after the last day.
QString burndownHint(const ActiveSprint &sprint, const std::optional<Homes::SprintPace> &pace);

//! One planning-view link: the title in ink and a muted detail on a panel chip whose
//! border darkens under the pointer.
class ViewLink : public PaintedButton
{
    Q_OBJECT
public:
    ViewLink(Theme &theme, const QString &title, const QString &detail, QWidget *parent = nullptr);

    QString detail() const { return m_detail; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QString m_detail;
};

//! The home of a project's product owners and project managers: planning-view links,
//! the next release, what comes after it and what waits on the user, the running
//! sprint, velocity, shipped releases, epics, documents, change requests and risks,
//! each shown when the project is at that point. Recomputed, with one lifecycle, once
//! per turn of the event loop after the project's files, versions, facts or records change.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    //! Computes the lifecycle and hands it to the panels now.
    void recompute();

    const Homes::Lifecycle &lifecycle() const { return m_lifecycle; }
    //! The planning-view links shown: "Backlog", "Sprints", "Roadmap".
    QList<ViewLink *> links() const;
    ReleaseHero *hero() const { return m_hero; }
    NextUp *nextUp() const { return m_nextUp; }
    Needs *needs() const { return m_needs; }
    PhaseTracker *phases() const { return m_phases; }
    //! The burndown panel and the board summary; hidden while no sprint runs.
    QWidget *sprintBlock() const { return m_sprintBlock; }
    //! Null while no sprint runs.
    Panel *burndownPanel() const { return m_burndownPanel; }
    NextSprint *nextSprint() const { return m_nextSprint; }
    TrendsPanel *trends() const { return m_trends; }
    ShippedPanel *shipped() const { return m_shipped; }
    Epics *epics() const { return m_epics; }
    Docs *docs() const { return m_docs; }
    ChangeRequests *changeRequests() const { return m_changeRequests; }
    RiskRegister *risks() const { return m_risks; }

private:
    void rebuildLinks();
    //! Shows the sprint block for the running sprint, if any, with its burndown hint.
    void placeSprint();

    const Context &m_context;
    //! Made before the panels, so that its refresh comes before theirs: a panel it
    //! refreshes then drops its own.
    ProjectRefresh *m_refresh;
    QVBoxLayout *m_stack;
    QWidget *m_links;
    ReleaseHero *m_hero;
    NextUp *m_nextUp;
    Needs *m_needs;
    PhaseTracker *m_phases;
    QWidget *m_sprintBlock;
    QWidget *m_burndownHolder;
    Panel *m_burndownPanel = nullptr;
    QString m_burndownHint;
    BoardSummary *m_board;
    NextSprint *m_nextSprint;
    TrendsPanel *m_trends;
    ShippedPanel *m_shipped;
    Epics *m_epics;
    Docs *m_docs;
    ChangeRequests *m_changeRequests;
    RiskRegister *m_risks;
    Homes::Lifecycle m_lifecycle;
};

} // namespace Homes::Delivery
