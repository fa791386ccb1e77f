/*
 * Builds the epics panel: a hint with totals, a bar of story statuses and a row for each listed
 * epic. Epics::build() reduces the model's stories and epics to ShownEpic values, and epicRow()
 * turns one of them into widgets when the lazy column asks for it. Each row holds an EpicLine,
 * which drops its progress bar when it gets too narrow. setHideDone() decides whether finished
 * epics are listed and refreshes when that changes.
 */
#include "views/homes/delivery/epics.h"

#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "views/controls/link_button.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/lazy_column.h"
#include "views/stories/progress_bar.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Homes::Delivery {

using Color::Token;

PercentBar::PercentBar(Theme &theme, int pct, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ProgressBar(theme.styles().progress, pct, 6), 1, Qt::AlignVCenter);
    auto *number = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, tr("%1%").arg(pct));
    // A fixed width for "5%" and "100%" alike, so bars in different rows end at the same place.
    number->setFixedWidth(32);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(number, 0, Qt::AlignVCenter);
}

// The end widget may be null; key, title and bar are used unchecked and must be given.
EpicLine::EpicLine(QWidget *key, int keyWidth, QWidget *title, QWidget *bar, int barWidth, QWidget *end,
                   QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_end(end)
    , m_keyWidth(keyWidth)
    , m_barWidth(barWidth)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    key->setFixedWidth(keyWidth);
    row->addWidget(key, 0, Qt::AlignVCenter);
    // Lets the title give way, so a long one does not force a minimum width on the line.
    title->setMinimumWidth(0);
    row->addWidget(title, 1, Qt::AlignVCenter);
    bar->setFixedWidth(barWidth);
    row->addWidget(bar, 0, Qt::AlignVCenter);
    if (end) {
        end->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(end, 0, Qt::AlignVCenter);
    }
}

int EpicLine::wideWidth() const
{
    const int end = m_end ? 12 + std::max(m_end->sizeHint().width(), m_end->minimumWidth()) : 0;
    // The width from which the bar fits, with 120 reserved for the title. A key of 64, a bar of
    // 128 and an end of 80 need 64 + 12 + 120 + 12 + 128 + 12 + 80 = 428.
    return m_keyWidth + 12 + 120 + 12 + m_barWidth + end;
}

void EpicLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit comes from stored widths and does not depend on whether the bar shows, so hiding
    // it cannot make it reappear and flicker.
    m_bar->setHidden(width() < wideWidth());
}

Epics::Epics(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    refresh();
}

void Epics::setHideDone(bool hideDone)
{
    if (hideDone == m_hideDone)
        return;
    m_hideDone = hideDone;
    refresh();
}

QWidget *Epics::build()
{
    const ProjectModel &model = m_context.model;
    Theme &theme = m_context.theme;
    const QList<StoryRow> stories = model.stories();
    const QList<EpicRow> epics = Planning::epics(model.files(), model.versions(), stories);
    if (stories.isEmpty() && epics.isEmpty())
        return nullptr;

    QList<ShownEpic> shown;
    qsizetype finished = 0;
    for (const EpicRow &epic : epics) {
        // An epic without stories never counts as done and stays listed.
        const bool done = !epic.stories.isEmpty() && epic.pct >= 100;
        // Counted before the skip, because the hint names the finished epics that the list leaves
        // out.
        finished += done ? 1 : 0;
        if (m_hideDone && done)
            continue;
        const auto doneStories = std::count_if(epic.stories.cbegin(), epic.stories.cend(), [](const StoryRow &story) {
            return story.meta.status == QLatin1String("done");
        });
        shown.append({epic.id, epic.key, epic.title, int(epic.pct), tr("%1/%2 stories").arg(doneStories).arg(epic.stories.size())});
    }
    QHash<QString, qint64> counts;
    qint64 points = 0;
    qint64 donePoints = 0;
    qsizetype doneStories = 0;
    // Runs over all stories, also those of hidden epics, so the bar and the percentage describe
    // the whole project.
    for (const StoryRow &story : stories) {
        ++counts[story.meta.status];
        const bool done = story.meta.status == QLatin1String("done");
        points += story.meta.points;
        donePoints += done ? story.meta.points : 0;
        doneStories += done ? 1 : 0;
    }
    // Measured in points, or in stories when no points are given: 5 of 8 points done is 62.5,
    // rounded to 63; 1 of 4 stories without points is 25. Stays 0 without stories, which avoids
    // dividing by zero.
    qint64 pct = 0;
    if (!stories.isEmpty())
        pct = qint64(std::round(points < 1 ? double(doneStories) / double(stories.size()) * 100
                                           : double(donePoints) / double(points) * 100));

    const qsizetype shownCount = shown.size();
    // With finished epics hidden it can read "3 epics open · 2 finished · 14 stories · 40% done".
    QString hint = (shownCount == 1 ? tr("%1 epic") : tr("%1 epics")).arg(shownCount);
    if (m_hideDone && finished > 0)
        hint += tr(" open \u00b7 %1 finished").arg(finished);
    hint += QStringLiteral(" \u00b7 ") + (stories.size() == 1 ? tr("%1 story") : tr("%1 stories")).arg(stories.size());
    hint += QStringLiteral(" \u00b7 ") + tr("%1% done").arg(pct);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StatusBar(theme, counts));
    column->addSpacing(12);
    if (shown.isEmpty()) {
        auto *empty = new Text(theme, theme.area<HomeStyles>().note, Token::muted, tr("No epics yet. Stories are in the backlog."));
        empty->setWrapping();
        column->addWidget(empty);
    }
    auto *link = new LinkButton(theme.area<HomeStyles>().link, tr("Backlog"));
    connect(link, &QAbstractButton::clicked, this, [nav = m_context.nav] { nav.show(QStringLiteral("backlog")); });
    // Made inside this panel, so that the rows' column finds the home's scroll area around it
    // and builds only the rows near the view.
    auto *panel = new Panel(theme, tr("Epics"), hint, link, content, this);
    if (shown.isEmpty())
        return panel;

    auto *rows = new LazyColumn(content);
    column->addWidget(rows);
    QStringList keys;
    for (const ShownEpic &line : std::as_const(shown))
        keys.append(line.id);
    // The rows are made after build() has returned, so the function keeps its own copy of the
    // list. The keys follow the same order as the indexes.
    setDividedRows(rows, theme, keys, [this, shown](qsizetype index) { return epicRow(shown.at(index)); });
    return panel;
}

QWidget *Epics::epicRow(const ShownEpic &epic)
{
    Theme &theme = m_context.theme;
    auto *key = new Text(theme, theme.area<HomeStyles>().keyLarge, Token::muted, epic.key);
    auto *title = new Text(theme, theme.area<HomeStyles>().bodyStrong, Token::ink, epic.title);
    auto *end = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, epic.stories);
    // At least 80 wide, so short counts such as "1/2 stories" still leave the bars aligned; a
    // longer text widens its own row's end.
    end->setMinimumWidth(std::max(80, end->sizeHint().width()));
    end->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *line = new EpicLine(key, 64, title, new PercentBar(theme, epic.pct), 128, end);
    line->setContentsMargins(0, 8, 0, 8);
    auto *row = new RowButton(line);
    connect(row, &PaintedButton::hoverChanged, title, [title](bool hover) { title->setToken(hover ? Token::brandText : Token::ink); });
    // Copies the id, since the click outlasts the reference passed in.
    connect(row, &QAbstractButton::clicked, this, [nav = m_context.nav, id = epic.id] { nav.open(id); });
    return row;
}

} // namespace Homes::Delivery
