/*
 * Lays out a scrolling page as a header, a failure line and a column for the subclass to fill, and
 * keeps it up to date. Causes of change meet in m_refresh: project files, people and resizes ask
 * for a refresh, while a change of theme rebuilds the style and refreshes at once. The refresh
 * calls the subclass's refresh(), so it must not run before the subclass is constructed. Edits
 * started through runner() report back to the failure line.
 */
#include "views/planning/schedule_page.h"

#include "core/account/account.h"
#include "core/planning/story_rights.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/planning/planning_style_p.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QScrollArea>
#include <QVBoxLayout>

SchedulePage::SchedulePage(ProjectModel &model, Account &account, Theme &theme, const QString &title,
                           const QString &action, int spacing, QWidget *parent)
    : QWidget(parent), m_model(model), m_account(account), m_theme(theme),
      m_style(ScheduleStyle::build(theme.styles(), theme.area<StoryStyles>())), m_scroll(new QScrollArea(this)),
      m_page(new QWidget),
      m_column(new QVBoxLayout), m_header(new QBoxLayout(QBoxLayout::LeftToRight)), m_title(plainLabel(title)),
      m_hint(plainLabel({})), m_action(new PushButton(theme.styles().limeSmall, action)), m_failure(plainLabel({})),
      m_refresh(new ProjectRefresh(model, {planKinds}, [this](const FileChanges &changes) { refresh(changes); }, this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidget(m_page);
    // The page takes the viewport's width, so content wraps or is cut to it; with the horizontal
    // bar off there is no way to scroll sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page behind shows through. Not by a style sheet: it would restyle every control
    // of the page, and its text fields would lose their outline.
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the filling on for the widget it is given.
    m_page->setAutoFillBackground(false);

    auto *stack = new QVBoxLayout(m_page);
    // No side margins here: the header and the failure bring their own, which lets the column
    // reach both edges.
    stack->setContentsMargins(0, m_style.page.margin, 0, m_style.page.margin);
    stack->setSpacing(spacing);
    m_header->setContentsMargins(m_style.page.margin, 0, m_style.page.margin, 0);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(m_title);
    heading->addWidget(m_hint);
    m_hint->setWordWrap(true);
    m_header->addLayout(heading, 1);
    m_header->addWidget(m_action, 0, Qt::AlignTop);
    stack->addLayout(m_header);
    m_failure->setWordWrap(true);
    m_failure->setContentsMargins(m_style.page.margin, 0, m_style.page.margin, 0);
    m_failure->hide();
    stack->addWidget(m_failure);
    m_column->setSpacing(spacing);
    stack->addLayout(m_column);
    stack->addStretch(1);

    connect(&account, &Account::peopleChanged, this, [this] { m_refresh->later(); });
    connect(&theme, &Theme::appearanceChanged, this, [this] {
        // Assigned into the same object, so cards that hold a reference to m_style see the new
        // values. The style must be new before dress() and restyle(), and the refresh comes last
        // to rebuild what restyle() dropped.
        m_style = ScheduleStyle::build(m_theme.styles(), m_theme.area<StoryStyles>());
        dress();
        restyle();
        m_refresh->now();
    });
    // Within this constructor the call reaches SchedulePage::dress() and not a subclass's
    // override.
    dress();
}

QString SchedulePage::hint() const
{
    return m_hint->text();
}

QString SchedulePage::failure() const
{
    // Asks isHidden() and not isVisible(): a label on a page that isn't shown yet is not visible
    // either, though its sentence stands.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void SchedulePage::dress()
{
    dressLabel(m_title, m_style.page.title, m_style.page.ink);
    dressLabel(m_hint, m_style.page.hint, m_style.page.muted);
    dressLabel(m_failure, m_style.body, m_style.page.failure);
    update();
}

void SchedulePage::setHint(const QString &hint)
{
    m_hint->setText(hint);
}

void SchedulePage::placeHeader(int width, bool planner)
{
    m_action->setVisible(planner);
    PlanningStyle::placeHeaderAction(m_header, m_title, m_hint, m_action, width);
}

bool SchedulePage::isPlanner() const
{
    // Someone who is not a member of the project gets no entry here and counts as no planner.
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    return member && StoryRights::canPlan(member->roles);
}

void SchedulePage::showFailure(const std::optional<QString> &sentence)
{
    m_failure->setText(sentence.value_or(QString()));
    m_failure->setVisible(sentence.has_value());
}

EditRunner SchedulePage::runner()
{
    // The runner captures this page, so it must not be called after the page is gone.
    return [this](QCoro::Task<> work, const QString &doing) {
        runPlanningEdit(std::move(work), this, doing,
                        [this](const std::optional<QString> &sentence) { showFailure(sentence); });
    };
}

void SchedulePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_refresh->later();
}

void SchedulePage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.page.background);
}
