#include "views/planning/sprints_view.h"

#include "core/account/account.h"
#include "core/planning/planning.h"
#include "core/planning/sprint_figures.h"
#include "core/planning/story_rights.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/planning/plan_sprint_form.h"
#include "views/planning/planning_task_p.h"
#include "views/planning/schedule_cards_p.h"
#include "views/planning/planning_refresh_p.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/sprint_card.h"
#include "views/planning/velocity_card.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int wideFrom = 560;

} // namespace

SprintsView::SprintsView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : QWidget(parent), m_model(model), m_account(account), m_theme(theme),
      m_style(ScheduleStyle::build(theme.styles())), m_scroll(new QScrollArea(this)), m_page(new QWidget),
      m_header(new QBoxLayout(QBoxLayout::LeftToRight)), m_title(new QLabel(tr("Sprints"))), m_hint(new QLabel),
      m_plan(new PushButton(theme.styles().limeSmall, tr("Plan a sprint"))), m_failure(new QLabel),
      m_velocity(new VelocityCard(m_style)),
      m_empty(new DashedNote(m_style,
                             tr("No sprints yet. Plan one here, or ask Vantoly in the chat, for example “plan a "
                                "two-week sprint from Monday with the top stories”."),
                             m_style.radius, 28)),
      m_cards(new QVBoxLayout)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_page->setMaximumWidth(m_style.maxWidth);

    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(m_style.margin, m_style.margin, m_style.margin, m_style.margin);
    column->setSpacing(18);
    auto *header = m_header;
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(m_title);
    heading->addWidget(m_hint);
    m_hint->setWordWrap(true);
    header->addLayout(heading, 1);
    header->addWidget(m_plan, 0, Qt::AlignTop);
    column->addLayout(header);
    m_empty->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->hide();
    column->addWidget(m_failure);
    column->addWidget(m_velocity);
    column->addWidget(m_empty);
    m_cards->setSpacing(12);
    column->addLayout(m_cards);
    column->addStretch(1);
    connect(m_plan, &QAbstractButton::clicked, this, &SprintsView::openPlan);

    refreshAfterChanges(m_refresh, model, account, this);
    connect(&m_refresh, &QTimer::timeout, this, &SprintsView::refresh);
    connect(&theme, &Theme::appearanceChanged, this, [this] {
        m_style = ScheduleStyle::build(m_theme.styles());
        dress();
        refresh();
    });
    dress();
    refresh();
}

QString SprintsView::hint() const
{
    return m_hint->text();
}

QString SprintsView::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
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
    dressLabel(m_title, m_style.title, m_style.ink);
    dressLabel(m_hint, m_style.hint, m_style.muted);
    dressLabel(m_failure, m_style.body, m_style.failure);
    dressLabel(m_empty, m_style.body, m_style.muted);
    update();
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
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    const bool planner = member && StoryRights::canPlan(member->roles);
    const int content = std::min(m_scroll->viewport()->width(), m_style.maxWidth) - 2 * m_style.margin;
    const bool wide = content >= wideFrom;

    m_hint->setText(SprintFigures::hint(sprints, velocity));
    m_plan->setVisible(planner);
    PlanningStyle::placeHeaderAction(m_header, m_title, m_hint, m_plan, content);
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
            card = new SprintCard(m_style, m_theme.styles(), m_model, m_account, runner(), m_page);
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

EditRunner SprintsView::runner()
{
    return [this](QCoro::Task<> work, const QString &doing) {
        runPlanningEdit(std::move(work), this, doing, [this](const QString &sentence) { showFailure(sentence); });
    };
}

void SprintsView::openPlan()
{
    if (m_form)
        return;
    m_form = new PlanSprintForm(m_style, m_theme.styles(), m_model, this);
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->open();
}

void SprintsView::showFailure(const QString &sentence)
{
    m_failure->setText(sentence);
    m_failure->show();
}

void SprintsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_refresh.start();
}

void SprintsView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.background);
}
