#pragma once

#include <QWidget>

class ProjectRefresh;

namespace Homes {
class CommentThread;
struct Context;
} // namespace Homes

namespace Homes::Delivery {
class ReleaseHero;
class ShippedPanel;
} // namespace Homes::Delivery

namespace Homes::Stakeholder {

class Decisions;
class HighRisks;
class Milestones;

//! A client stakeholder's summary of a project: the release card and what has shipped
//! once the project has releases, else the milestones; the high risks and the recent
//! decisions beside them from 832 wide; then the comment thread to the team. Follows the
//! releases once per event-loop turn after the files, versions or facts change.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    //! Shows the release or the milestones for the project as it is now.
    void recompute();

    //! Hidden while the project has no release.
    Delivery::ReleaseHero *hero() const { return m_hero; }
    Delivery::ShippedPanel *shipped() const { return m_shipped; }
    //! Hidden once the project has a release.
    Milestones *milestones() const { return m_milestones; }
    HighRisks *risks() const { return m_risks; }
    Decisions *decisions() const { return m_decisions; }
    CommentThread *comments() const { return m_comments; }
    //! The columns' holder: the release's shipped panel or the milestones, then the risks and decisions.
    QWidget *columns() const { return m_columns; }

private:
    const Context &m_context;
    Delivery::ReleaseHero *m_hero;
    QWidget *m_columns;
    Delivery::ShippedPanel *m_shipped;
    Milestones *m_milestones;
    HighRisks *m_risks;
    Decisions *m_decisions;
    CommentThread *m_comments;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Stakeholder
