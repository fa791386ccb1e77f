#include "views/planning/sprints_view.h"

#include "core/planning/planning.h"
#include "core/planning/sprint_figures.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/planning/plan_sprint_form.h"
#include "views/planning/schedule_cards_p.h"
#include "views/planning/sprint_card.h"
#include "views/planning/velocity_card.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int wideFrom = 560;

} // namespace

SprintsView::SprintsView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : SchedulePage(model, account, theme, tr("Sprints"), tr("Plan a sprint"), 18, parent),
      m_velocity(new VelocityCard(m_style)),
      m_empty(new DashedNote(m_style,
                             tr("No sprints yet. Plan one here, or ask Vantoly in the chat, for example “plan a "
                                "two-week sprint from Monday with the top stories”."),
                             m_style.radius, 28)),
      m_cards(new QVBoxLayout)
{
    page()->setMaximumWidth(m_style.maxWidth);
    column()->setContentsMargins(m_style.margin, 0, m_style.margin, 0);
    column()->addWidget(m_velocity);
    m_empty->setAlignment(Qt::AlignCenter);
    column()->addWidget(m_empty);
    m_cards->setSpacing(12);
    column()->addLayout(m_cards);
    connect(action(), &QAbstractButton::clicked, this, &SprintsView::openPlan);
    dress();
    refresh();
}

PlanSprintForm *SprintsView::planForm() const
{
    return m_form;
}

bool SprintsView::isEmptyShown() const
{
    return !m_empty->isHidden();
}

QList<SprintCard *> SprintsView::cards() const
{
    QList<SprintCard *> cards;
    for (int i = 0; i < m_cards->count(); ++i)
        cards.append(static_cast<SprintCard *>(m_cards->itemAt(i)->widget()));
    return cards;
}

void SprintsView::dress()
{
    SchedulePage::dress();
    dressLabel(m_empty, m_style.body, m_style.muted);
}

void SprintsView::refresh()
{
    const QList<SprintRecord> sprints = Planning::sprints(m_model.facts());
    const Velocity velocity = Planning::velocity(sprints);
    const auto runningAt = std::find_if(sprints.cbegin(), sprints.cend(), [](const SprintRecord &sprint) {
        return sprint.state == QLatin1String("active");
    });
    const std::optional<SprintRecord> running =
        runningAt == sprints.cend() ? std::nullopt : std::optional<SprintRecord>(*runningAt);
    const bool planner = isPlanner();
    const int content = std::min(scroll()->viewport()->width(), m_style.maxWidth) - 2 * m_style.margin;
    const bool wide = content >= wideFrom;

    setHint(SprintFigures::hint(sprints, velocity));
    placeHeader(content, planner);
    QList<StoryRow> runningStories;
    if (running)
        runningStories = Planning::stories(m_model.files(), m_model.versions(), running->number);
    m_velocity->set(SprintFigures::chartItems(velocity, running, runningStories), velocity, wide);
    m_empty->setVisible(sprints.isEmpty());

    // Cards are kept by number, so each keeps its choices; they are laid out anew in order.
    QMap<qint64, SprintCard *> kept;
    while (QLayoutItem *item = m_cards->takeAt(0))
        delete item;
    for (const SprintRecord &sprint : SprintFigures::displayOrder(sprints)) {
        SprintCard *card = m_byNumber.take(sprint.number);
        if (!card) {
            card = new SprintCard(m_style, m_theme.styles(), m_model, m_account, runner(), page());
            connect(card, &SprintCard::openRequested, this, &SprintsView::openRequested);
            connect(card, &SprintCard::failed, this, &SprintsView::showFailure);
        }
        const QList<StoryRow> stories = running && running->number == sprint.number
            ? runningStories
            : Planning::stories(m_model.files(), m_model.versions(), sprint.number);
        card->set(sprint, sprints, stories, planner, !wide);
        m_cards->addWidget(card);
        card->show();
        kept.insert(sprint.number, card);
    }
    for (SprintCard *gone : std::as_const(m_byNumber))
        gone->deleteLater();
    m_byNumber = kept;
}

void SprintsView::openPlan()
{
    if (m_form)
        return;
    m_form = new PlanSprintForm(m_style, m_theme.styles(), m_model, this);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->open();
}

