#pragma once

#include <QWidget>

class ClientDecisions;
class ClientHighRisks;
class ClientMilestones;
class CommentThread;
class DeliveryReleaseHero;
class DeliveryShippedPanel;
struct HomeContext;
class ProjectRefresh;

//! A client stakeholder's summary of a project: the release card and what has shipped
//! once the project has releases, else the milestones; the high risks and the recent
//! decisions beside them from 832 wide; then the comment thread to the team. Follows the
//! releases once per event-loop turn after the files, versions or facts change.
class StakeholderSections : public QWidget
{
    Q_OBJECT
public:
    explicit StakeholderSections(const HomeContext &context, QWidget *parent = nullptr);

    //! Shows the release or the milestones for the project as it is now.
    void recompute();

    //! Hidden while the project has no release.
    DeliveryReleaseHero *hero() const { return m_hero; }
    DeliveryShippedPanel *shipped() const { return m_shipped; }
    //! Hidden once the project has a release.
    ClientMilestones *milestones() const { return m_milestones; }
    ClientHighRisks *risks() const { return m_risks; }
    ClientDecisions *decisions() const { return m_decisions; }
    CommentThread *comments() const { return m_comments; }
    //! The columns' holder: the release's shipped panel or the milestones, then the risks and decisions.
    QWidget *columns() const { return m_columns; }

private:
    const HomeContext &m_context;
    DeliveryReleaseHero *m_hero;
    QWidget *m_columns;
    DeliveryShippedPanel *m_shipped;
    ClientMilestones *m_milestones;
    ClientHighRisks *m_risks;
    ClientDecisions *m_decisions;
    CommentThread *m_comments;
    ProjectRefresh *m_refresh;
};
