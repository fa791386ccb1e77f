/*
 * Builds the card's widgets once in the constructor, then writes the release into them through
 * fill(), which the constructor and set() both call after storing the row. A picked day or a click
 * hands an edit to the runner along with the words for its failure; the figures change only when
 * set() brings a new row. The handlers read m_row when they fire, so they act on the release shown
 * at that moment. Which controls exist is settled at construction by the planner flag.
 */
#include "views/planning/release_column.h"

#include "core/edits/planning_edits.h"
#include "core/edits/project_edits.h"
#include "core/planning/release_figures.h"
#include "core/project/project_model.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/layouts/flow_layout.h"
#include "views/planning/date_button.h"
#include "views/planning/epic_tile.h"
#include "views/layouts/followed_rows.h"
#include "views/planning/planning_style_p.h"
#include "views/planning/schedule_cards_p.h"
#include "views/planning/schedule_style.h"
#include "views/stories/forecast_pill.h"
#include "views/stories/progress_bar.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

constexpr int releasePadding = 14;

} // namespace

// The styles, model and account are held by reference and must outlive the card. The name lists
// and the row are copied at the end, once the widgets they fill exist.
ReleaseColumn::ReleaseColumn(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, Account &account,
                             EditRunner run, const ReleaseRow &row, const QStringList &names, bool planner, int width,
                             QWidget *parent)
    : QWidget(parent), m_style(style), m_styles(styles), m_model(model), m_account(account), m_run(std::move(run)),
      m_planner(planner), m_name(new ElidingLabel), m_pill(new ForecastPill(styles.forecastPill, row.forecast)),
      m_slack(styledLabel({}, style.small, style.page.muted)), m_bar(new ProgressBar(styles.progress, 0, 6)),
      m_pct(styledLabel({}, style.small, style.page.muted)), m_figures(styledLabel({}, style.small, style.page.muted)),
      m_tileColumn(new QVBoxLayout),
      m_empty(new DashedNote(style, tr("No epics yet. Ask Vantoly to put some in, or pick this release on an epic."),
                             8, 12))
{
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(releasePadding, releasePadding, releasePadding, releasePadding);
    layout->setSpacing(12);

    auto *head = new QVBoxLayout;
    head->setSpacing(6);
    // The name and the pill's words on one baseline: the one whose baseline stands higher
    // is lowered to the other's.
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_name->setTextFormat(Qt::PlainText);
    dressLabel(m_name, style.columnTitle, style.page.ink);
    // Positive when the name's baseline lies lower than the pill's. With an ascent of 18 and a
    // pill baseline of 14, drop is 4 and the pill gets 4 pixels on top; with an ascent of 12 it is
    // -2 and the name gets 2. At least one of the two margins is zero.
    const int drop = QFontMetrics(style.columnTitle).ascent() - m_pill->baseline();
    m_name->setContentsMargins(0, std::max(0, -drop), 0, 0);
    titleLine->addWidget(m_name, 1, Qt::AlignTop);
    auto *pillBox = new QVBoxLayout;
    pillBox->setContentsMargins(0, std::max(0, drop), 0, 0);
    pillBox->addWidget(m_pill);
    pillBox->addStretch(1);
    titleLine->addLayout(pillBox);
    head->addLayout(titleLine);

    auto *dateLine = new QWidget;
    auto *flow = new FlowLayout(8, dateLine);
    flow->setContentsMargins(0, 0, 0, 0);
    if (planner) {
        // Only one of m_date and m_dateText is ever created, and fill() and dateLine() test m_date
        // to tell which. It starts without a day, as fill() sets it below.
        m_date = new DateButton(style, {}, std::nullopt);
        connect(m_date, &DateButton::picked, this, [this](const QString &day) {
            // Read when the day is picked rather than captured, since set() may have put another
            // release in this card after it was built.
            const QString release = m_row.record.name;
            m_run(ProjectEdits::of(m_model).planning().updateRelease(release, std::nullopt, day, std::nullopt, std::nullopt),
                  tr("Couldn't set the target day of %1").arg(release));
        });
        flow->addWidget(m_date);
    } else {
        m_dateText = styledLabel({}, style.small, style.page.muted);
        // The same height as the slack label, so that the two line up when they share a row of the
        // flow.
        m_dateText->setFixedHeight(24);
        flow->addWidget(m_dateText);
    }
    m_slack->setFixedHeight(24);
    flow->addWidget(m_slack);
    head->addWidget(dateLine);

    auto *progress = new QHBoxLayout;
    progress->setSpacing(8);
    progress->addWidget(m_bar, 1);
    progress->addWidget(m_pct);
    head->addLayout(progress);
    m_figures->setWordWrap(true);
    head->addWidget(m_figures);
    layout->addLayout(head);

    // Tiles stand as far apart as the other parts of the card.
    m_tileColumn->setSpacing(layout->spacing());
    layout->addLayout(m_tileColumn);
    dressLabel(m_empty, style.message, style.page.muted);
    layout->addWidget(m_empty);
    if (planner) {
        layout->addWidget(PlanningStyle::rule(style.line));
        auto *footer = new QHBoxLayout;
        footer->setSpacing(8);
        m_mark = new PushButton(style.outlined, tr("Mark released"));
        connect(m_mark, &QAbstractButton::clicked, this, [this] {
            const QString release = m_row.record.name;
            m_run(ProjectEdits::of(m_model).planning().updateRelease(release, std::nullopt, std::nullopt,
                                                               QStringLiteral("released"), std::nullopt),
                  tr("Couldn't mark %1 released").arg(release));
        });
        m_remove = new PushButton(style.quiet, tr("Remove"));
        connect(m_remove, &QAbstractButton::clicked, this, [this] {
            // Tests the row as it is at the click: a release that has lost its last epic and story
            // since the card was built goes without a question.
            if (m_row.epics.isEmpty() && m_row.stories.isEmpty())
                remove();
            else
                m_question->show();
        });
        footer->addWidget(m_mark);
        footer->addWidget(m_remove);
        footer->addStretch(1);
        layout->addLayout(footer);

        // Asked before a remove that unschedules work.
        m_question = new QWidget;
        auto *ask = new QVBoxLayout(m_question);
        ask->setContentsMargins(0, 0, 0, 0);
        ask->setSpacing(8);
        m_questionText = styledLabel({}, style.message, style.page.ink);
        m_questionText->setWordWrap(true);
        ask->addWidget(m_questionText);
        auto *answers = new QHBoxLayout;
        answers->setSpacing(8);
        m_confirmRemove = new PushButton(style.outlined, tr("Remove"));
        connect(m_confirmRemove, &QAbstractButton::clicked, this, [this] {
            m_question->hide();
            remove();
        });
        auto *keep = new PushButton(style.quiet, tr("Keep it"));
        connect(keep, &QAbstractButton::clicked, m_question, &QWidget::hide);
        answers->addWidget(m_confirmRemove);
        answers->addWidget(keep);
        answers->addStretch(1);
        ask->addLayout(answers);
        // Hidden explicitly, since a child widget otherwise appears together with its parent;
        // removeQuestion() also relies on this flag.
        m_question->hide();
        layout->addWidget(m_question);
    }
    // Stored last because fill() writes to nearly every widget made above.
    m_row = row;
    m_names = names;
    fill();
}

void ReleaseColumn::set(const ReleaseRow &row)
{
    if (row == m_row)
        return;
    // An open question must not pass to another release, where its confirm button would remove one
    // the user was never asked about. While the name stays the same it remains open and fill()
    // rewrites its counts. The names are compared before m_row is overwritten.
    if (m_question && row.record.name != m_row.record.name)
        m_question->hide();
    m_row = row;
    fill();
}

// The list is kept as well as passed on, because tiles that fill() makes later are built from
// m_names.
void ReleaseColumn::setNames(const QStringList &names)
{
    m_names = names;
    for (EpicTile *tile : std::as_const(m_tiles))
        tile->setNames(names);
}

void ReleaseColumn::fill()
{
    const ReleaseRow &row = m_row;
    setAccessibleName(row.record.name);
    m_name->setText(row.record.name);
    m_pill->setForecast(row.forecast);
    const QString target = ReleaseFigures::targetLabel(row.record.date, m_planner);
    if (m_date)
        m_date->setDay(target, row.record.date);
    else
        m_dateText->setText(target);
    const std::optional<ReleaseFigures::Slack> slack = ReleaseFigures::slack(row.forecast);
    // Hiding leaves the old words in the label, so dateLine() and slack() must check whether it is
    // hidden before reading its text.
    m_slack->setVisible(slack.has_value());
    if (slack) {
        m_slack->setText(slack->text);
        // Dressed again on each fill, as a release can turn late or recover while its card stays.
        dressLabel(m_slack, m_style.small, slack->late ? m_style.page.failure : m_style.page.muted);
    }
    m_bar->setPct(int(row.pct));
    m_pct->setText(QStringLiteral("%1%").arg(row.pct));
    m_figures->setText(ReleaseFigures::figuresLine(row));

    // A new tile shares this card's runner, so its failed edits are reported in the same place,
    // and its open request is passed on through the card's own signal.
    followRows(*m_tileColumn, m_tiles, row.epics, [this](const EpicRow &epic) {
        auto *tile = new EpicTile(m_style, m_styles, m_model, m_account, m_run, epic, m_names, m_planner);
        connect(tile, &EpicTile::openRequested, this, &ReleaseColumn::openRequested);
        return tile;
    });
    m_empty->setVisible(row.epics.isEmpty());
    if (m_question) {
        const QString holdings = ReleaseFigures::holdings(row.epics.size(), row.stories.size());
        m_questionText->setText(tr("Remove %1? %2 in it will be in no release.").arg(row.record.name, holdings));
    }
}

QString ReleaseColumn::dateLine() const
{
    QString line = m_date ? m_date->text() : m_dateText->text();
    // isHidden() asks about the label's own flag, so the answer holds even while the page is off
    // screen, when isVisible() would be false.
    if (!m_slack->isHidden())
        line += QLatin1Char(' ') + m_slack->text();
    return line;
}

QString ReleaseColumn::slack() const
{
    return m_slack->isHidden() ? QString() : m_slack->text();
}

QString ReleaseColumn::figuresLine() const
{
    return m_figures->text();
}

bool ReleaseColumn::isEmptyShown() const
{
    return !m_empty->isHidden();
}

// Also empty for non-planners, for whom no question was built.
QString ReleaseColumn::removeQuestion() const
{
    return m_question && !m_question->isHidden() ? m_questionText->text() : QString();
}

// Reached straight from "Remove" for an empty release, or through the confirm button. It only
// starts the edit and leaves the card as it is.
void ReleaseColumn::remove()
{
    const QString release = m_row.record.name;
    m_run(ProjectEdits::of(m_model).planning().deleteRelease(release), tr("Couldn't remove %1").arg(release));
}

void ReleaseColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PlanningStyle::paintCard(painter, rect(), m_style.panel, m_style.line, m_style.radius);
}
