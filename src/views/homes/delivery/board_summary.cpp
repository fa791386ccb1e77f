/*
 * Turns the project model into two sprint panels: one tallies stories by status and picks out
 * those needing attention, the other weighs the next planned sprint against the usual velocity.
 * Both read the context inside build() and keep no figures of their own between builds. The status
 * bar holds a copy of the counts, and its painted bar reads them back through a reference to its
 * owner. Painting, legend and accessible name walk the same status list, so segments, colours and
 * words stay in one order.
 */
#include "views/homes/delivery/board_summary.h"

#include "core/homes/delivery_sprint.h"
#include "core/homes/sprint_figures.h"
#include "core/planning/story_status.h"
#include "core/project/project_model.h"
#include "views/controls/dot.h"
#include "views/controls/link_button.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/lazy_column.h"
#include "views/stories/progress_bar.h"
#include "views/stories/status_colors.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace Homes::Delivery {

using Color::Token;

namespace {

// The raw strings double as keys into the count table. A count stored under a string missing from
// this list adds to no segment, legend entry or total.
QList<QString> boardStatuses()
{
    QList<QString> statuses;
    for (const StoryStatus::Value status : StoryStatus::allCases())
        statuses.append(QString(StoryStatus(status).rawValue()));
    return statuses;
}

//! A dot and its words in a row, 6 apart.
QWidget *dotted(Theme &theme, Token dot, int size, const QList<QWidget *> &texts)
{
    // Made without a parent, so the caller must put the row into a layout or delete it. The texts
    // become children of the row through its layout and go with it.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(inThemeColor(new Dot({{}, size}), theme, dot), 0, Qt::AlignVCenter);
    for (QWidget *text : texts)
        layout->addWidget(text, 0, Qt::AlignVCenter);
    // Fixed both ways, so spare room around the row is not spread between the dot and its words.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

//! Whether \a story changed since it was planned: its note starts with "Changed".
bool changedSincePlanned(const StoryRow &story)
{
    // The note is optional, so its presence is tested before its text. The match is case-sensitive
    // and at the very start: "Changed scope" counts, "changed scope" does not.
    return story.meta.note && story.meta.note->startsWith(QLatin1String("Changed"));
}

} // namespace

// Paints the coloured segments from the owner's counts. The reference to the owner stays valid
// because the owner's layout makes the bar its child.
class StatusBar::Bar : public QWidget
{
public:
    Bar(Theme &theme, const StatusBar &owner) : m_theme(theme), m_owner(owner)
    {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(owner.summary());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Clipping to the capsule rounds only the outer ends; the edges between segments stay
        // straight.
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 4, 4);
        painter.setClipPath(capsule);
        const QList<double> widths = m_owner.segments(width());
        double x = 0;
        // Indexes `widths`, which has entries only for counts above zero. It must advance under
        // the same test as in segments(), or widths would go to the wrong status or be read past
        // the end.
        qsizetype shown = 0;
        for (const QString &status : boardStatuses()) {
            if (m_owner.m_counts.value(status) <= 0)
                continue;
            painter.fillRect(QRectF(x, 0, widths[shown], height()), m_theme.styles().colors[statusColor(status)]);
            // The 2 is the gap that segments() has already taken off the usable width.
            x += widths[shown] + 2;
            ++shown;
        }
    }

private:
    Theme &m_theme;
    const StatusBar &m_owner;
};

StatusBar::StatusBar(Theme &theme, const QHash<QString, qint64> &counts, QWidget *parent)
    : QWidget(parent)
    , m_counts(counts)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The bar's constructor asks for summary(), so it can only be made once m_counts is filled.
    column->addWidget(new Bar(theme, *this));
    auto *legend = new QWidget;
    auto *flow = new FlexFlow(16, 4, legend);
    for (const QString &status : boardStatuses()) {
        auto *label = new Text(theme, theme.area<HomeStyles>().note, Token::text2, StoryStatus::labelFor(status));
        auto *count = new Text(theme, theme.area<HomeStyles>().noteStrong, Token::ink, QString::number(counts.value(status)));
        flow->addWidget(dotted(theme, statusColor(status), 7, {label, count}));
    }
    column->addWidget(legend);
}

// Shares the width by count after taking off the gaps. With counts 3 and 1 at a width of 102, one
// gap of 2 leaves 100, giving 75 and 25. Statuses without stories get no entry, so the list can be
// shorter than the status list.
QList<double> StatusBar::segments(double width) const
{
    qint64 total = 0;
    qsizetype shown = 0;
    for (const QString &status : boardStatuses()) {
        total += m_counts.value(status);
        shown += m_counts.value(status) > 0 ? 1 : 0;
    }
    // Keeps the division defined when there are no stories; the result is then an empty list.
    const double divisor = total < 1 ? 1 : double(total);
    const double usable = shown > 0 ? width - 2 * double(shown - 1) : width;
    QList<double> widths;
    for (const QString &status : boardStatuses()) {
        // In a bar narrower than its gaps the usable width turns negative: five segments at a
        // width of 4 leave -4. The floor at zero keeps such widths from being negative.
        if (m_counts.value(status) > 0)
            widths.append(std::max(0.0, usable * double(m_counts.value(status)) / divisor));
    }
    return widths;
}

QString StatusBar::summary() const
{
    QStringList parts;
    for (const QString &status : boardStatuses())
        parts.append(QStringLiteral("%1 %2").arg(StoryStatus::labelFor(status)).arg(m_counts.value(status)));
    return parts.join(QStringLiteral(", "));
}

BoardSummary::BoardSummary(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    // Called from this constructor because a virtual call made in the base constructor would not
    // yet reach this class's build().
    refresh();
}

QWidget *BoardSummary::build()
{
    Theme &theme = m_context.theme;
    const QList<StoryRow> stories = sprintStats(m_context.model, Days::iso(m_context.now())).stories;
    // Every story is tallied, whatever its status. One outside the board list still counts towards
    // the panel's story total, which can therefore exceed the sum in the legend.
    QHash<QString, qint64> counts;
    QList<StoryRow> attention;
    QStringList keys;
    for (const StoryRow &story : stories) {
        ++counts[story.meta.status];
        const QString &status = story.meta.status;
        // One reason is enough to be listed, and a story with two, such as blocked and changed, is
        // still added once.
        if (!changedSincePlanned(story) && status != QLatin1String("blocked") && status != QLatin1String("in_review"))
            continue;
        // Stories and keys grow together, so an index into one fits the other; the lazy column
        // relies on this.
        attention.append(story);
        keys.append(story.id);
    }

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new StatusBar(theme, counts));
    column->addSpacing(12);
    auto *link = new LinkButton(theme.area<HomeStyles>().link, tr("Board"));
    connect(link, &QAbstractButton::clicked, this, [nav = m_context.nav] { nav.show(QStringLiteral("board")); });
    // Made inside this panel, so that the rows' column finds the home's scroll area around it
    // and builds only the rows near the view.
    auto *panel = new Panel(theme, tr("Story board"), tr("%1 stories").arg(stories.size()), link, content, this);
    // Beside the burndown it takes the burndown's height.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (!attention.isEmpty()) {
        // Holds its own copy of the stories because the column can ask for rows after build() has
        // returned.
        const auto line = [this, &theme, attention](qsizetype index) {
            const StoryRow &story = attention.at(index);
            // A change outranks the status: a blocked story that also changed shows an amber
            // "Changed", not its status.
            const bool changed = changedSincePlanned(story);
            auto *mark = dotted(theme, changed ? Token::stAmber : statusColor(story.meta.status), 6,
                                {new Text(theme, theme.area<HomeStyles>().caption, Token::text2,
                                          changed ? tr("Changed") : StoryStatus::labelFor(story.meta.status))});
            return new StoryLink(m_context, story, true, mark);
        };
        // A throwaway row is built only to measure it, and its height then stands for every row,
        // so none has to be built for its size. Index 0 exists because the list is not empty here.
        QWidget *sample = line(0);
        const int height = sample->sizeHint().height();
        delete sample;
        auto *rows = new LazyColumn;
        column->addWidget(rows);
        rows->setItems(keys, line, [height](qsizetype, int) { return height; });
    }
    // Takes up the spare height when the panel is stretched, so the content stays at the top.
    column->addStretch(1);
    return panel;
}

NextSprint::NextSprint(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    refresh();
}

QWidget *NextSprint::build()
{
    const ProjectModel &model = m_context.model;
    Theme &theme = m_context.theme;
    std::optional<SprintRowStats> next;
    // The first planned row in the order of sprintRows() wins. It is copied because the list is a
    // temporary that ends with the loop.
    for (const SprintRowStats &row : sprintRows(model)) {
        if (row.record.state == QLatin1String("planned")) {
            next = row;
            break;
        }
    }
    const HomeNav nav = m_context.nav;
    if (!next) {
        // Stays empty when the current user is not a member of the project, and then no planning
        // link is offered.
        QList<Role> roles;
        if (const std::optional<Member> member = model.project().member(model.meId()))
            roles = member->roles;
        // Remains null without one of the three roles; the panel is then made with no link beside
        // its title.
        LinkButton *plan = nullptr;
        if (roles.contains(Role::po) || roles.contains(Role::pm) || roles.contains(Role::techLead)) {
            plan = new LinkButton(theme.area<HomeStyles>().link, tr("Plan one"));
            connect(plan, &QAbstractButton::clicked, this, [nav] { nav.show(QStringLiteral("sprints")); });
        }
        return new Panel(theme, tr("Next sprint"), std::nullopt, plan,
                         new EmptyNote(theme, tr("Nothing planned after this sprint. Plan the next one to see what fits.")));
    }

    const SprintRecord &record = next->record;
    // One arg() call fills all three places in a single pass. With chained calls, a sprint name
    // containing "%2" would have the date put into it.
    const QString hint = tr("%1 \u00b7 %2 to %3").arg(record.name, Days::shortLabel(record.start), Days::shortLabel(record.end));
    auto *link = new LinkButton(theme.area<HomeStyles>().link, tr("Sprints"));
    connect(link, &QAbstractButton::clicked, this, [nav] { nav.show(QStringLiteral("sprints")); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Absent and empty goals are treated alike, and the spacing is skipped with the text so that
    // no gap is left above the figure.
    if (record.goal && !record.goal->isEmpty()) {
        auto *goal = new Text(theme, theme.area<HomeStyles>().body, Token::text2, *record.goal);
        goal->setWrapping();
        column->addWidget(goal);
        column->addSpacing(12);
    }
    auto *figure = new QHBoxLayout;
    figure->setSpacing(8);
    figure->addWidget(new Text(theme, theme.area<HomeStyles>().figure, Token::ink, QString::number(next->points)), 0,
                      Qt::AlignBaseline);
    const qsizetype storyCount = next->stories.size();
    figure->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                               storyCount == 1 ? tr("points in %1 story").arg(storyCount)
                                                   : tr("points in %1 stories").arg(storyCount)),
                      0, Qt::AlignBaseline);
    figure->addStretch(1);
    column->addLayout(figure);

    // Has no value while there is no velocity to compare with; a sentence then takes the place of
    // the bar and the capacity line.
    const std::optional<double> usual = Planning::velocity(Planning::sprints(model.facts())).perSprint;
    column->addSpacing(8);
    if (!usual) {
        column->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, tr("Capacity shows once a sprint has closed.")));
    } else {
        // Compares the planned points with the usual ones. `over` picks both the wording and the
        // colour below, so the two cannot disagree.
        const Capacity room = capacity(next->points, *usual);
        column->addWidget(new ProgressBar(theme.styles().progress, int(room.fill), 6));
        column->addSpacing(6);
        const QString message = room.over ? tr("%1 points more than the usual %2").arg(room.amount, room.usual)
                                          : tr("Room for about %1 more points at the usual %2").arg(room.amount, room.usual);
        auto *text = new Text(theme, theme.area<HomeStyles>().meta, room.over ? Token::stAmber : Token::muted, message);
        // The name lets findChild() tell this line from the panel's other texts.
        text->setObjectName(QStringLiteral("capacity"));
        column->addWidget(text);
    }
    return new Panel(theme, tr("Next sprint"), hint, link, content);
}

} // namespace Homes::Delivery
