/*
 * Arranges the stakeholder's page and decides between its two faces, releases or milestones. The
 * constructor builds every section once; after that recompute() only passes on data and switches
 * visibility. It works from the lifecycle as of today and feeds the release card and the shipped
 * panel, while the milestones, risks and decisions read the model themselves.
 */
#include "views/homes/stakeholder/stakeholder_sections.h"

#include "core/homes/lifecycle.h"
#include "core/project/project_model.h"
#include "core/text/days.h"
#include "views/homes/stakeholder/decisions.h"
#include "views/homes/stakeholder/high_risks.h"
#include "views/homes/stakeholder/milestones.h"
#include "views/homes/frame/comment_thread.h"
#include "views/homes/delivery/release_hero.h"
#include "views/homes/delivery/shipped_panel.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/layouts/proportional_columns.h"
#include "views/project/project_refresh.h"

#include <QVBoxLayout>

namespace Homes::Stakeholder {

Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_hero(new Delivery::ReleaseHero(context))
    , m_columns(new QWidget)
    , m_shipped(new Delivery::ShippedPanel(context))
    , m_milestones(new Milestones(context))
    , m_risks(new HighRisks(context))
    , m_decisions(new Decisions(context))
    , m_comments(new CommentThread(context, std::nullopt, std::nullopt,
                                   tr("Ask the team a question or leave feedback"), 8))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);
    stack->addWidget(m_hero);

    // The shipped panel and the milestones never show together: whichever shows takes
    // the first column; without either, the risks and decisions take it.
    auto *columns = new ProportionalColumns({3, 2}, 20, 832, false, m_columns);
    columns->addWidget(m_shipped);
    columns->addWidget(m_milestones);
    // Risks and decisions share one holder, so the columns see them as a single item and they stay
    // stacked in either arrangement.
    auto *side = new QWidget;
    auto *sideStack = new QVBoxLayout(side);
    sideStack->setContentsMargins(0, 0, 0, 0);
    sideStack->setSpacing(20);
    sideStack->addWidget(m_risks);
    sideStack->addWidget(m_decisions);
    columns->addWidget(side);
    stack->addWidget(m_columns);

    stack->addWidget(new Panel(context.theme, tr("Comments"), tr("the team sees these in their activity"), nullptr,
                               m_comments));

    // This has to exist before the first recompute(), which uses m_refresh in its first statement.
    m_refresh = new ProjectRefresh(context.model, {planKinds}, [this](const FileChanges &) { recompute(); }, this);
    recompute();
}

void Sections::recompute()
{
    m_refresh->drop();
    const Homes::Lifecycle life = Homes::lifecycle(m_context.model, Days::iso(m_context.now()));
    // A next release or a shipped one is enough; later releases alone do not count. With two
    // shipped and no next, the card still shows and gets the first of the shipped list.
    const bool release = life.next || !life.shipped.isEmpty();
    m_hero->setVisible(release);
    if (release) {
        // first() must not be called on an empty list, so a project with only a next release
        // passes nullopt for the shipped one.
        m_hero->setReleases(life.next, life.later, life.isLive,
                            life.shipped.isEmpty() ? std::nullopt : std::optional(life.shipped.first()));
    }
    // This runs in both cases, so that a project without releases hands the panel an empty list.
    // Only the milestones are switched by hand here.
    m_shipped->setShipped(release ? life.shipped : QList<ReleaseRow>());
    m_milestones->setVisible(!release);
}

} // namespace Homes::Stakeholder
