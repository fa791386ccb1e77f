#pragma once

#include "core/homes/lifecycle.h"
#include "core/homes/sprint_figures.h"
#include "core/rows/planning_records.h"
#include "views/controls/painted_button.h"

#include <QWidget>

class DeliveryNeeds;
class DeliveryNextUp;
class DeliveryReleaseHero;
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

private:
    void schedule();
    void rebuildLinks();

    const HomeContext &m_context;
    QVBoxLayout *m_stack;
    QWidget *m_links;
    DeliveryReleaseHero *m_hero;
    DeliveryNextUp *m_nextUp;
    DeliveryNeeds *m_needs;
    Homes::Lifecycle m_lifecycle;
    bool m_scheduled = false;
};
