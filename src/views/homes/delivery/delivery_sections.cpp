/*
 * Stacks the delivery home's panels in one column and feeds them from a single lifecycle computed
 * from the project model. The constructor makes and places the panels, then calls recompute(),
 * which runs again after project changes and after the account's people change. recompute() stores
 * the lifecycle in m_lifecycle, rebuilds the link chips from it and hands each panel the part it
 * needs. The burndown panel is made apart from the others: placeSprint() creates it when a sprint
 * runs and replaces it when its hint text changes.
 */
#include "views/homes/delivery/delivery_sections.h"

#include "core/account/account.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/burndown.h"
#include "views/homes/delivery/change_requests.h"
#include "views/homes/delivery/docs.h"
#include "views/homes/delivery/epics.h"
#include "views/homes/delivery/needs.h"
#include "views/homes/delivery/next_up.h"
#include "views/homes/delivery/phase_tracker.h"
#include "views/homes/delivery/release_hero.h"
#include "views/homes/delivery/risk_register.h"
#include "views/homes/delivery/shipped_panel.h"
#include "views/homes/delivery/trends.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/proportional_columns.h"
#include "views/project/project_refresh.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace Homes::Delivery {

using Color::Token;

QString burndownHint(const ActiveSprint &sprint, const std::optional<Homes::SprintPace> &pace)
{
    // value(0) gives an empty string for a sprint without days, where first() would be invalid;
    // last() has no such form, hence the isEmpty() test.
    QString hint = sprint.name + QStringLiteral(" \u00b7 ") + sprint.days.value(0) + Sections::tr(" to ")
                   + (sprint.days.isEmpty() ? QString() : sprint.days.last());
    if (!pace)
        return hint;
    // The fallback: a status other than on_track or at_risk reads as behind.
    QString word = Sections::tr("behind");
    if (pace->status == QLatin1String("on_track"))
        word = Sections::tr("on pace");
    else if (pace->status == QLatin1String("at_risk"))
        word = Sections::tr("slightly behind");
    return hint + QStringLiteral(" \u00b7 ") + word;
}

ViewLink::ViewLink(Theme &theme, const QString &title, const QString &detail, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_detail(detail)
{
    // The title lives in the button's own text, so sizeHint() and paintEvent() read it back
    // through text(); the detail is kept apart because it is drawn in another colour.
    setText(title);
    setFont(theme.area<HomeStyles>().note);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title + QLatin1Char(' ') + detail);
    // hoverChanged carries a bool, while update() is overloaded; qOverload<> picks the variant
    // without arguments.
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize ViewLink::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Padding, title, gap, detail, padding: a title 50 wide and a detail 70 wide give 12 + 50 + 8
    // + 70 + 12 = 152. paintEvent() places the texts by the same numbers, so change both together.
    return {12 + metrics.horizontalAdvance(text()) + 8 + metrics.horizontalAdvance(m_detail) + 12, metrics.height() + 12};
}

QSize ViewLink::minimumSizeHint() const
{
    // Keeps a layout from squeezing the chip below the width its two texts need.
    return sizeHint();
}

void ViewLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[isHovered() ? Token::lineStrong : Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    // The half pixel inset puts the 1 wide pen on whole pixels and inside the widget, so the
    // border is neither blurred nor cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int titleWidth = fontMetrics().horizontalAdvance(text());
    painter.setPen(colors[Token::ink]);
    painter.drawText(QRect(12, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setPen(colors[Token::muted]);
    painter.drawText(QRect(12 + titleWidth + 8, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_detail);
}

// Keeps a reference to the context, which must outlive this widget. The panels start without a
// parent; adding them to a layout below gives them their place in the widget tree and their owner.
Sections::Sections(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_refresh(new ProjectRefresh(context.model, {planKinds | ProjectChanges::Kind::Records},
                                   [this](const FileChanges &) { recompute(); }, this))
    , m_stack(new QVBoxLayout(this))
    , m_links(new QWidget)
    , m_hero(new ReleaseHero(context))
    , m_nextUp(new NextUp(context))
    , m_needs(new Needs(context))
    , m_phases(new PhaseTracker(context))
    , m_sprintBlock(new QWidget)
    , m_burndownHolder(new QWidget)
    , m_board(new BoardSummary(context))
    , m_nextSprint(new NextSprint(context))
    , m_trends(new TrendsPanel(context))
    , m_shipped(new ShippedPanel(context))
    , m_epics(new Epics(context))
    , m_docs(new Docs(context))
    , m_changeRequests(new ChangeRequests(context))
    , m_risks(new RiskRegister(context))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(20);
    m_links->setAccessibleName(tr("Planning views"));
    // Installs itself as the layout of m_links. rebuildLinks() casts that layout back to FlexFlow
    // without a check, so the type here and there must agree.
    new FlexFlow(8, 8, m_links);
    m_stack->addWidget(m_links);
    m_stack->addWidget(m_phases);
    m_stack->addWidget(m_hero);
    m_stack->addWidget(m_nextUp);
    m_stack->addWidget(m_needs);
    // The burndown beside the board summary from 704 wide, in the proportion 3 : 2.
    // Both take the height of the taller one.
    auto *columns = new ProportionalColumns({3, 2}, 20, 704, true, m_sprintBlock);
    const QSizePolicy filling(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_burndownHolder->setSizePolicy(filling);
    // The holder keeps the burndown's place in the columns while placeSprint() swaps the panel
    // inside it.
    auto *holder = new QVBoxLayout(m_burndownHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(m_burndownHolder);
    m_board->setSizePolicy(filling);
    columns->addWidget(m_board);
    m_stack->addWidget(m_sprintBlock);
    m_stack->addWidget(m_nextSprint);
    m_stack->addWidget(m_trends);
    m_stack->addWidget(m_shipped);
    m_stack->addWidget(m_epics);
    m_stack->addWidget(m_docs);
    m_stack->addWidget(m_changeRequests);
    m_stack->addWidget(m_risks);

    // later() instead of a direct recompute() lets this change share one pass with project changes
    // of the same turn.
    connect(&context.account, &Account::peopleChanged, m_refresh, [this] { m_refresh->later(); });
    // Comes last because it reaches into the panels and the link layout made above.
    recompute();
}

void Sections::recompute()
{
    // This pass reads the current model, so a refresh still pending would only repeat it.
    m_refresh->drop();
    m_lifecycle = Homes::lifecycle(m_context.model);
    const Homes::Lifecycle &life = m_lifecycle;
    // Needs the new m_lifecycle, from which it counts the upcoming releases.
    rebuildLinks();
    m_hero->setReleases(life.next, life.later, life.isLive,
                        life.shipped.isEmpty() ? std::nullopt : std::optional(life.shipped.first()));
    m_nextUp->setReleases(life.next, life.later.isEmpty() ? std::nullopt : std::optional(life.later.first()));
    m_needs->refresh();
    // The exact opposite of the fold condition given to m_docs below: while the phase tracker is
    // wanted, the documents stay unfolded.
    m_phases->setWanted(!life.isLive && !life.next);
    placeSprint();
    m_nextSprint->setWanted(life.usesSprints);
    m_trends->setWanted(life.usesSprints);
    m_shipped->setShipped(life.shipped);
    m_epics->setHideDone(life.isLive);
    m_docs->setFold(life.isLive || life.next);
}

void Sections::placeSprint()
{
    const std::optional<ActiveSprint> sprint = Homes::runningSprint(m_context.model);
    // Without a sprint the block is only hidden. The panel and its hint stay, so a sprint that
    // yields the same hint shows the same panel again.
    m_sprintBlock->setVisible(sprint.has_value());
    if (!sprint)
        return;
    const QString hint = burndownHint(*sprint, Homes::sprintPace(m_context.model));
    if (m_burndownPanel && hint == m_burndownHint)
        return;
    m_burndownHint = hint;
    auto *panel = new Panel(m_context.theme, tr("Burndown"), hint, nullptr, new BurndownPanel(m_context));
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Deleting a widget also takes it out of its layout, so the holder has just the new panel. The
    // first time the pointer is null and the delete does nothing.
    delete m_burndownPanel;
    m_burndownPanel = panel;
    m_burndownHolder->layout()->addWidget(panel);
}

QList<ViewLink *> Sections::links() const
{
    return m_links->findChildren<ViewLink *>(QString(), Qt::FindDirectChildrenOnly);
}

void Sections::rebuildLinks()
{
    auto *flex = static_cast<FlexFlow *>(m_links->layout());
    // takeAt() hands over the item but not its widget, so both are deleted. Deleting at once, not
    // later, keeps links() from finding old chips beside the new ones.
    while (QLayoutItem *item = flex->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ProjectModel &model = m_context.model;
    const qsizetype stories = Planning::storyCount(model.files());
    const qsizetype sprints = Planning::sprints(model.facts()).size();
    // A next release and two later ones make 3 upcoming.
    const qsizetype upcoming = m_lifecycle.later.size() + (m_lifecycle.next ? 1 : 0);
    // The helper may capture by reference because it is called only in this function; the click
    // handler outlives it and therefore copies the view name.
    const auto link = [&](const QString &title, const QString &detail, const QString &view) {
        auto *button = new ViewLink(m_context.theme, title, detail, m_links);
        connect(button, &QAbstractButton::clicked, this, [this, view] { m_context.nav.show(view); });
        flex->addWidget(button);
    };
    link(tr("Backlog"), tr("%1 stories").arg(stories), QStringLiteral("backlog"));
    if (sprints > 0)
        link(tr("Sprints"), QString::number(sprints), QStringLiteral("sprints"));
    link(tr("Roadmap"), tr("%1 upcoming").arg(upcoming), QStringLiteral("roadmap"));
}

} // namespace Homes::Delivery
