#pragma once

#include "core/homes/lifecycle.h"
#include "core/homes/sprint_figures.h"
#include "core/rows/planning_records.h"
#include "views/controls/painted_button.h"

#include <QWidget>

class DeliveryBoardSummary;
class DeliveryChangeRequests;
class DeliveryDocs;
class DeliveryEpics;
class DeliveryNeeds;
class DeliveryNextSprint;
class DeliveryNextUp;
class DeliveryPhaseTracker;
class DeliveryReleaseHero;
class DeliveryRiskRegister;
class DeliveryShippedPanel;
class DeliveryTrends;
class HomePanel;
class ProjectRefresh;
class QVBoxLayout;
class Theme;
struct HomeContext;

//! The hint of the burndown panel: "Sprint 4 · Mar 3 to Mar 14 · on pace"; without a
//! pace (no stories in the sprint) it ends after the last day.
QString burndownHint(const ActiveSprint &sprint, const std::optional<Homes::SprintPace> &pace);

//! One planning-view link: the title in ink and a muted detail on a panel chip whose
//! border darkens under the pointer.
class DeliveryViewLink : public PaintedButton
{
    Q_OBJECT
public:
    DeliveryViewLink(Theme &theme, const QString &title, const QString &detail, QWidget *parent = nullptr);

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
class DeliverySections : public QWidget
{
    Q_OBJECT
public:
    explicit DeliverySections(const HomeContext &context, QWidget *parent = nullptr);

    //! Computes the lifecycle and hands it to the panels now.
    void recompute();

    const Homes::Lifecycle &lifecycle() const { return m_lifecycle; }
    //! The planning-view links shown: "Backlog", "Sprints", "Roadmap".
    QList<DeliveryViewLink *> links() const;
    DeliveryReleaseHero *hero() const { return m_hero; }
    DeliveryNextUp *nextUp() const { return m_nextUp; }
    DeliveryNeeds *needs() const { return m_needs; }
    DeliveryPhaseTracker *phases() const { return m_phases; }
    //! The burndown panel and the board summary; hidden while no sprint runs.
    QWidget *sprintBlock() const { return m_sprintBlock; }
    //! Null while no sprint runs.
    HomePanel *burndownPanel() const { return m_burndownPanel; }
    DeliveryNextSprint *nextSprint() const { return m_nextSprint; }
    DeliveryTrends *trends() const { return m_trends; }
    DeliveryShippedPanel *shipped() const { return m_shipped; }
    DeliveryEpics *epics() const { return m_epics; }
    DeliveryDocs *docs() const { return m_docs; }
    DeliveryChangeRequests *changeRequests() const { return m_changeRequests; }
    DeliveryRiskRegister *risks() const { return m_risks; }

private:
    void rebuildLinks();
    //! Shows the sprint block for the running sprint, if any, with its burndown hint.
    void placeSprint();

    const HomeContext &m_context;
    //! Made before the panels, so that its refresh comes before theirs: a panel it
    //! refreshes then drops its own.
    ProjectRefresh *m_refresh;
    QVBoxLayout *m_stack;
    QWidget *m_links;
    DeliveryReleaseHero *m_hero;
    DeliveryNextUp *m_nextUp;
    DeliveryNeeds *m_needs;
    DeliveryPhaseTracker *m_phases;
    QWidget *m_sprintBlock;
    QWidget *m_burndownHolder;
    HomePanel *m_burndownPanel = nullptr;
    QString m_burndownHint;
    DeliveryBoardSummary *m_board;
    DeliveryNextSprint *m_nextSprint;
    DeliveryTrends *m_trends;
    DeliveryShippedPanel *m_shipped;
    DeliveryEpics *m_epics;
    DeliveryDocs *m_docs;
    DeliveryChangeRequests *m_changeRequests;
    DeliveryRiskRegister *m_risks;
    Homes::Lifecycle m_lifecycle;
};
