/*
 * Draws the milestones as a vertical timeline whose markers and connectors are painted by the rows
 * themselves. A refresh first turns each milestone into the exact values its row shows, including
 * the sprint progress and whether it comes last, then passes these to showRows and updates the
 * count in the panel's hint. A row fixes its marker and texts when it is built; only the colors
 * are read again at each paint.
 */
#include "views/homes/stakeholder/milestones.h"

#include "core/homes/client_summary.h"
#include "core/homes/sprint_figures.h"
#include "core/project/project_model.h"
#include "core/text/days.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace Homes::Stakeholder {

using Color::Token;

MilestoneRow::MilestoneRow(Theme &theme, const Milestone &milestone, const QString &detail, bool last,
                           QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_mark(markOf(milestone.state))
    , m_last(last)
{
    // The left margin of 30 keeps the texts clear of the painted marker. The bottom 16 is the gap
    // to the next row and gives the connector its length, so the last row goes without it.
    auto *column = new QVBoxLayout(this);
    // The marker's 18 and 12 between it and the texts.
    column->setContentsMargins(18 + 12, 0, 0, last ? 0 : 16);
    column->setSpacing(0);
    const bool current = m_mark == Mark::current;
    // Two tests on the state work apart here: "current" picks the strong font, and "next" alone
    // picks the softer color. A state that is none of the known ones gets the marker for ahead but
    // keeps the ink color.
    m_title = new Text(theme, current ? theme.area<HomeStyles>().itemTitleStrong : theme.area<HomeStyles>().itemText,
                       milestone.state == QLatin1String("next") ? Token::text2 : Token::ink, milestone.title);
    m_title->setWrapping();
    column->addWidget(m_title);
    m_detail = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, detail);
    column->addWidget(m_detail);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

MilestoneRow::Mark MilestoneRow::markOf(const QString &state)
{
    // The match is exact and case-sensitive; "next", an empty string and unknown states all end up
    // as ahead.
    if (state == QLatin1String("done"))
        return Mark::done;
    if (state == QLatin1String("current"))
        return Mark::current;
    return Mark::ahead;
}

void MilestoneRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    if (!m_last) {
        const QColor line = m_mark == Mark::done ? Color::faded(colors[Token::stGreen], 0.5) : colors[Token::lineStrong];
        // The line is 2 wide from x 8, so it is centered on x 9, the middle of the 18 wide marker.
        // It starts at y 20, where the marker ends (2 + 18), and runs to the bottom edge of the
        // row.
        painter.fillRect(QRectF(8, 20, 2, height() - 20), line);
    }
    const QRectF marker(0, 2, 18, 18);
    painter.setPen(Qt::NoPen);
    switch (m_mark) {
    case Mark::done:
        painter.setBrush(colors[Token::stGreen]);
        painter.drawEllipse(marker);
        // The check's 8 by 8 box at (5, 7) has its center at (9, 11), the same as the marker's.
        // The dot of the current marker, 6 wide at (6, 8), is centered there too.
        Icon::symbol(QStringLiteral("checkmark"), Qt::white, 8, Icon::Weight::heavy).paint(&painter, QRect(5, 7, 8, 8));
        break;
    case Mark::current:
        painter.setBrush(colors[Token::brand]);
        painter.drawEllipse(marker);
        painter.setBrush(colors[Token::onBrand]);
        painter.drawEllipse(QRectF(6, 8, 6, 6));
        break;
    case Mark::ahead:
        painter.setBrush(colors[Token::panel]);
        painter.drawEllipse(marker);
        painter.setPen(QPen(colors[Token::lineStrong], 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide paints 1 to each side of its path, so the circle is drawn in by 1 to keep
        // the ring within the same 18 as the filled markers.
        painter.drawEllipse(marker.adjusted(1, 1, -1, -1));
        break;
    }
}

Milestones::Milestones(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Facts | ProjectChanges::Kind::Files}, tr("Milestones"),
                tr("%1 of %2 reached").arg(0).arg(0), parent)
{
    refresh();
}

QList<MilestoneRow *> Milestones::rows() const
{
    return listed<MilestoneRow>();
}

void Milestones::refresh()
{
    const ProjectModel &model = m_context.model;
    const QList<Milestone> milestones = Homes::milestones(model);
    const std::optional<ActiveSprint> sprint = Homes::runningSprint(model);
    // A sprint numbered 0 or below counts as not running, and the current milestone then shows its
    // date alone.
    const bool sprintRuns = sprint && sprint->number > 0;
    // Worked out once, and only when a current milestone shows it.
    std::optional<Homes::SprintStats> figures;
    QList<Shown> shown;
    for (qsizetype i = 0; i < milestones.size(); ++i) {
        const Milestone &milestone = milestones[i];
        QString detail = milestone.date;
        if (sprintRuns && milestone.state == QLatin1String("current")) {
            if (!figures)
                figures = Homes::sprintStats(model, Days::iso(m_context.now()));
            detail += QStringLiteral(" \u00b7 ") + tr("%1% done, %2 days left").arg(figures->pct).arg(figures->daysLeft);
        }
        // The last flag is part of the value, so when a milestone is appended, the former last one
        // no longer equals its earlier value, and its row needs a connector.
        shown.append({milestone, detail, i == milestones.size() - 1});
    }
    showRows<Shown>(
        shown, [](const Shown &row) { return row.milestone.title; },
        [this](const Shown &row) { return new MilestoneRow(m_context.theme, row.milestone, row.detail, row.last); });
    panel()->setHint(tr("%1 of %2 reached").arg(Homes::reachedCount(milestones)).arg(milestones.size()));
}

} // namespace Homes::Stakeholder
