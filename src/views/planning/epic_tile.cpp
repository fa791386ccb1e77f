#include "views/planning/epic_tile.h"

#include "core/account/account.h"
#include "core/edits/story_edits.h"
#include "core/planning/release_figures.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/schedule_style.h"
#include "views/stories/progress_bar.h"
#include "views/stories/status_pill.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int padding = 10;
constexpr int spacing = 6;

} // namespace

EpicTile::EpicTile(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                   EditRunner run, const EpicRow &epic, const QStringList &names, bool planner, QWidget *parent)
    : QWidget(parent), m_style(style), m_model(model), m_account(account), m_run(std::move(run)), m_epic(epic),
      m_count(styledLabel(ReleaseFigures::countLine(epic), style.smaller, style.muted)),
      m_countRow(new QBoxLayout(QBoxLayout::LeftToRight))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    auto *title = new QPushButton;
    title->setFlat(true);
    title->setCursor(Qt::PointingHandCursor);
    title->setAccessibleName(epic.key + QLatin1Char(' ') + epic.title);
    title->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(styledLabel(epic.key, style.tileKey, style.muted), 0, Qt::AlignBaseline);
    QLabel *name = styledLabel(epic.title, style.tileTitle, style.ink);
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(name, 1, Qt::AlignBaseline);
    title->setMinimumHeight(QFontMetrics(style.tileTitle).height());
    connect(title, &QPushButton::clicked, this, [this] { Q_EMIT openRequested(m_epic.id); });
    layout->addWidget(title);

    auto *progress = new QHBoxLayout;
    progress->setSpacing(8);
    progress->addWidget(new StatusPill(styles.statusPill, epic.status));
    progress->addWidget(new ProgressBar(styles.progress, int(epic.pct), 6), 1);
    QLabel *pct = styledLabel(QStringLiteral("%1%").arg(epic.pct), style.smaller, style.muted);
    progress->addWidget(pct);
    layout->addLayout(progress);

    m_countRow->setSpacing(spacing);
    m_countRow->addWidget(m_count);
    if (planner) {
        m_release = new PushButton(style.chip, epic.release.value_or(tr("Not scheduled")));
        m_release->setAccessibleName(tr("Release of %1").arg(epic.key));
        auto *menu = new QMenu(m_release);
        menu->addAction(tr("Not scheduled"), this, [this] { set(QString()); });
        for (const QString &release : names)
            menu->addAction(release, this, [this, release] { set(release); });
        m_release->setMenu(menu);
        m_countRow->addStretch(1);
        m_countRow->addWidget(m_release, 0, Qt::AlignLeft);
    }
    layout->addLayout(m_countRow);
}

QString EpicTile::countLine() const
{
    return m_count->text();
}

bool EpicTile::isStacked() const
{
    return m_countRow->direction() == QBoxLayout::TopToBottom;
}

void EpicTile::set(const QString &name)
{
    StoryEdits::StoryChange change;
    change.release = name;
    m_run(m_model.edits<StoryEdits>().setStory(m_epic.id, change, m_account.people()),
          tr("Couldn't set the release of %1").arg(m_epic.key));
}

void EpicTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_release)
        return;
    // One row while the line at its natural width and the control fit, else stacked.
    const int needed = m_count->sizeHint().width() + spacing + m_release->sizeHint().width();
    m_countRow->setDirection(needed <= width() - 2 * padding ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void EpicTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PlanningStyle::paintCard(painter, rect(), m_style.background, m_style.line, 8);
}
