/*
 * Builds one epic's card and sends what the user does outward: a click on the title emits
 * openRequested, and a choice in the release menu runs setRelease(), which passes the edit to the
 * EditRunner. Neither changes the tile's own labels; they follow when a caller hands a new row to
 * set(). The release control is made for planners alone, so a null m_release makes set(),
 * setNames() and placeCount() skip their release part.
 */
#include "views/planning/epic_tile.h"

#include "core/account/account.h"
#include "core/edits/project_edits.h"
#include "core/edits/story_edits.h"
#include "core/planning/release_figures.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/layout_button.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/schedule_style.h"
#include "views/stories/progress_bar.h"
#include "views/stories/status_pill.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

constexpr int epicPadding = 10;
constexpr int epicSpacing = 6;

} // namespace

EpicTile::EpicTile(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                   EditRunner run, const EpicRow &epic, const QStringList &names, bool planner, QWidget *parent)
    : QWidget(parent), m_style(style), m_model(model), m_account(account), m_run(std::move(run)), m_epic(epic),
      m_title(new LayoutButton), m_key(styledLabel(epic.key, style.tileKey, style.page.muted)),
      m_name(styledLabel(epic.title, style.tileTitle, style.page.ink)), m_status(new StatusPill(styles.statusPill, epic.status)),
      m_bar(new ProgressBar(styles.progress, int(epic.pct), 6)),
      m_pct(styledLabel(QStringLiteral("%1%").arg(epic.pct), style.smaller, style.page.muted)),
      m_count(styledLabel(ReleaseFigures::countLine(epic), style.smaller, style.page.muted)),
      m_countRow(new QBoxLayout(QBoxLayout::LeftToRight))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(epicPadding, epicPadding, epicPadding, epicPadding);
    layout->setSpacing(epicSpacing);

    // The title button's words sit in two child labels, so the button needs a name of its own for
    // screen readers. set() has to keep it in step.
    m_title->setAccessibleName(epic.key + QLatin1Char(' ') + epic.title);
    auto *titleRow = new QHBoxLayout(m_title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(m_key, 0, Qt::AlignBaseline);
    m_name->setMinimumWidth(0);
    // With its size hint ignored, a long title can't widen the tile; the stretch of 1 gives it the
    // width left beside the key.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_name, 1, Qt::AlignBaseline);
    m_title->setMinimumHeight(QFontMetrics(style.tileTitle).height());
    // Reads m_epic at the time of the click, so after set() it opens the epic shown then, not the
    // first one.
    connect(m_title, &QAbstractButton::clicked, this, [this] { Q_EMIT openRequested(m_epic.id); });
    layout->addWidget(m_title);

    auto *progress = new QHBoxLayout;
    progress->setSpacing(8);
    progress->addWidget(m_status);
    progress->addWidget(m_bar, 1);
    progress->addWidget(m_pct);
    layout->addLayout(progress);

    m_countRow->setSpacing(epicSpacing);
    m_countRow->addWidget(m_count);
    if (planner) {
        m_release = new PushButton(style.chip, epic.release.value_or(tr("Not scheduled")));
        m_release->setAccessibleName(tr("Release of %1").arg(epic.key));
        m_release->setMenu(new QMenu(m_release));
        // Comes after setMenu(), since setNames() fills the menu it finds on the button.
        setNames(names);
        m_countRow->addStretch(1);
        m_countRow->addWidget(m_release, 0, Qt::AlignLeft);
    }
    layout->addLayout(m_countRow);
}

void EpicTile::set(const EpicRow &epic)
{
    if (epic == m_epic)
        return;
    m_epic = epic;
    m_key->setText(epic.key);
    m_name->setText(epic.title);
    m_title->setAccessibleName(epic.key + QLatin1Char(' ') + epic.title);
    m_status->setStatus(epic.status);
    m_bar->setPct(int(epic.pct));
    m_pct->setText(QStringLiteral("%1%").arg(epic.pct));
    m_count->setText(ReleaseFigures::countLine(epic));
    if (m_release) {
        m_release->setText(epic.release.value_or(tr("Not scheduled")));
        m_release->setAccessibleName(tr("Release of %1").arg(epic.key));
    }
    // A new count line or release name can change the width needed without any resize event, so
    // the placing is checked here too.
    placeCount();
}

void EpicTile::setNames(const QStringList &names)
{
    // The test for an empty menu matters on the first call: an empty list equals the initial
    // m_names, yet the menu still needs its "Not scheduled" entry.
    if (!m_release || (names == m_names && !m_release->menu()->isEmpty()))
        return;
    m_names = names;
    QMenu *menu = m_release->menu();
    menu->clear();
    // An empty name stands for no release in setRelease().
    menu->addAction(tr("Not scheduled"), this, [this] { setRelease(QString()); });
    for (const QString &release : names)
        menu->addAction(plainMenuText(release), this, [this, release] { setRelease(release); });
}

QString EpicTile::countLine() const
{
    return m_count->text();
}

bool EpicTile::isStacked() const
{
    return m_countRow->direction() == QBoxLayout::TopToBottom;
}

void EpicTile::setRelease(const QString &name)
{
    // Only the release is filled in; the other fields of the change keep their defaults. The
    // second argument of m_run is the text for a failed edit, and it names the epic by key.
    StoryEdits::StoryChange change;
    change.release = name;
    m_run(ProjectEdits::of(m_model).stories().setStory(m_epic.id, change, m_account.people()),
          tr("Couldn't set the release of %1").arg(m_epic.key));
}

void EpicTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCount();
}

void EpicTile::placeCount()
{
    if (!m_release)
        return;
    // One row while the line at its natural width and the control fit, else stacked.
    const int needed = m_count->sizeHint().width() + epicSpacing + m_release->sizeHint().width();
    // With a tile 300 wide, 280 remain inside the padding: a count of 120 and a control of 150
    // need 276 and share a row, while a control of 160 needs 286 and goes below. Only the width
    // decides, so the extra height of the stacked form can't flip the choice back.
    m_countRow->setDirection(needed <= width() - 2 * epicPadding ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void EpicTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PlanningStyle::paintCard(painter, rect(), m_style.page.background, m_style.line, 8);
}
