/*
 * Keeps the sprints page in step with the project. Each refresh first brings the per-sprint story
 * lists up to date, wholly or for the changed ids, and then derives the sprint records, pace and
 * running sprint from the model. That order matters, because the velocity card and the sprint
 * cards are then filled from those lists. A card is reused while its sprint exists, and the layout
 * is touched when the resulting order differs from the one shown.
 */
#include "views/planning/sprints_view.h"

#include "core/planning/planning.h"
#include "core/planning/sprint_figures.h"
#include "core/project/project_model.h"
#include "core/text/localized_compare.h"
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

// Content width, margins already taken off, from which the velocity card is wide and the sprint
// cards stop being compact; 560 itself counts as wide.
constexpr int wideFrom = 560;

} // namespace

SprintsView::SprintsView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : SchedulePage(model, account, theme, tr("Sprints"), tr("Plan a sprint"), 18, parent),
      m_velocity(new VelocityCard(m_style)),
      m_empty(new DashedNote(m_style,
                             tr("No sprints yet. Plan one here, or ask Vantoly in the chat, for example “plan a "
                                "two-week sprint from Monday with the top stories”."),
                             m_style.radius, 28)),
      m_cards(new QVBoxLayout), m_collator(localizedStandardCollator())
{
    page()->setMaximumWidth(m_style.maxWidth);
    column()->setContentsMargins(m_style.page.margin, 0, m_style.page.margin, 0);
    column()->addWidget(m_velocity);
    m_empty->setAlignment(Qt::AlignCenter);
    column()->addWidget(m_empty);
    m_cards->setSpacing(12);
    column()->addLayout(m_cards);
    connect(action(), &QAbstractButton::clicked, this, &SprintsView::openPlan);
    // A base constructor can't reach this class's override, and m_empty doesn't exist while it
    // runs, so the styling is applied here.
    dress();
    refreshNow();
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
    // The cast holds because refresh() puts nothing but sprint cards into this layout.
    for (int i = 0; i < m_cards->count(); ++i)
        cards.append(static_cast<SprintCard *>(m_cards->itemAt(i)->widget()));
    return cards;
}

void SprintsView::dress()
{
    SchedulePage::dress();
    dressLabel(m_empty, m_style.body, m_style.page.muted);
}

void SprintsView::restyle()
{
    for (SprintCard *card : std::as_const(m_byNumber))
        card->rebuild();
}

void SprintsView::sortAll()
{
    m_storyList = Planning::stories(m_model.files(), m_model.versions());
    m_stories.clear();
    m_sprintOf.clear();
    // Appending in list order leaves each sprint's stories in that same order without another
    // sort.
    for (const StoryRow &story : std::as_const(m_storyList)) {
        m_stories[story.meta.sprint].append(story);
        m_sprintOf.insert(story.id, story.meta.sprint);
    }
}

void SprintsView::follow(const QSet<QString> &ids)
{
    // Only the lists of the sprints the stories were and are in are made anew; the
    // others stay shared with their cards, which see at once that nothing changed.
    QSet<qint64> touched;
    // A story moved from sprint 3 to 5 touches both; a new story touches just its new sprint, and
    // a deleted one just its old, leaving no entry behind.
    for (const QString &id : ids) {
        if (const auto was = m_sprintOf.constFind(id); was != m_sprintOf.cend()) {
            touched.insert(*was);
            m_sprintOf.erase(was);
        }
        if (const std::optional<StoryRow> story = Planning::story(m_model.files(), m_model.versions(), id)) {
            touched.insert(story->meta.sprint);
            m_sprintOf.insert(id, story->meta.sprint);
        }
    }
    Planning::followStories(m_storyList, m_model.files(), m_model.versions(), ids, m_collator);
    // Emptied first because the loop below appends; a sprint that lost its last story ends with an
    // empty list.
    for (const qint64 sprint : std::as_const(touched))
        m_stories[sprint] = {};
    for (const StoryRow &story : std::as_const(m_storyList)) {
        if (touched.contains(story.meta.sprint))
            m_stories[story.meta.sprint].append(story);
    }
}

void SprintsView::refresh(const FileChanges &changes)
{
    if (changes.all)
        sortAll();
    else
        follow(changes.ids);
    const QList<SprintRecord> sprints = Planning::sprints(m_model.facts());
    const Velocity velocity = Planning::velocity(sprints);
    const auto runningAt = std::find_if(sprints.cbegin(), sprints.cend(), [](const SprintRecord &sprint) {
        return sprint.state == QLatin1String("active");
    });
    const std::optional<SprintRecord> running =
        runningAt == sprints.cend() ? std::nullopt : std::optional<SprintRecord>(*runningAt);
    const bool planner = isPlanner();
    // With a margin of 16 and a larger maximum, a viewport of 600 gives 568, which is wide, while
    // 590 gives 558, which is compact.
    const int content = std::min(scroll()->viewport()->width(), m_style.maxWidth) - 2 * m_style.page.margin;
    const bool wide = content >= wideFrom;

    setHint(SprintFigures::hint(sprints, velocity));
    placeHeader(content, planner);
    const QList<StoryRow> runningStories = running ? m_stories.value(running->number) : QList<StoryRow>();
    m_velocity->set(SprintFigures::chartItems(velocity, running, runningStories), velocity, wide);
    m_empty->setVisible(sprints.isEmpty());

    // Cards are kept by number, so each keeps its choices; they are laid out anew when the order changes.
    QMap<qint64, SprintCard *> kept;
    QList<SprintCard *> order;
    for (const SprintRecord &sprint : SprintFigures::displayOrder(sprints)) {
        // Taking cards out as they are matched leaves in m_byNumber those whose sprint no longer
        // exists.
        SprintCard *card = m_byNumber.take(sprint.number);
        if (!card) {
            card = new SprintCard(m_style, m_theme.styles(), m_model, m_account, runner(), page());
            connect(card, &SprintCard::openRequested, this, &SprintsView::openRequested);
            connect(card, &SprintCard::settled, this, &SprintsView::showFailure);
        }
        card->set(sprint, sprints, m_stories.value(sprint.number), planner, !wide);
        order.append(card);
        kept.insert(sprint.number, card);
    }
    // Deletion waits for the event loop, so a card whose own signal led here isn't destroyed while
    // its code still runs. Until then it is still in the layout, which makes the comparison below
    // fail and the layout be refilled.
    for (SprintCard *gone : std::as_const(m_byNumber))
        gone->deleteLater();
    m_byNumber = kept;
    if (order == cards())
        return;
    // Deletes the layout items; the cards themselves belong to the page and live on.
    while (QLayoutItem *item = m_cards->takeAt(0))
        delete item;
    for (SprintCard *card : std::as_const(order)) {
        m_cards->addWidget(card);
        card->show();
    }
}

void SprintsView::openPlan()
{
    // The pointer clears itself once the closed form is deleted, so one sheet is open at a time
    // and the next click makes a new one.
    if (m_form)
        return;
    m_form = new PlanSprintForm(m_style, m_theme.styles(), m_model, this);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->open();
}

