/*
 * Shows the state of the project as a short series of tiles, each leading to more detail where
 * there is some. refresh() reads the model, decides which kinds of tile apply and describes each
 * one's lines as words plus functions that make the widgets. Those words are compared with what
 * the tile already shows, and widgets are made only where they differ. Tiles are kept by kind
 * between refreshes, and arrange() rebuilds the layout only when the list of kinds changes.
 */
#include "views/homes/frame/pulse.h"

#include "core/homes/lifecycle.h"
#include "core/homes/phases.h"
#include "core/homes/sprint_figures.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/pulse_tile_p.h"
#include "views/layouts/first_fit.h"
#include "views/project/project_refresh.h"
#include "views/stories/progress_bar.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace Homes {

using Color::Token;

namespace {

//! What a tile shows, said in words, and how to make its lines: a tile is built again
//! only when the words change.
struct TileLines
{
    // Has to hold everything the look of the lines depends on except the theme; a value left out
    // would change without the tile being refilled.
    QStringList signature;
    // Run only if the tile needs new lines, so an unchanged tile costs no widgets.
    std::vector<std::function<QWidget *()>> makers;

    // Gives fresh widgets on each call, in the order the lines were added.
    QList<QWidget *> make() const
    {
        QList<QWidget *> lines;
        for (const std::function<QWidget *()> &maker : makers)
            lines.append(maker());
        return lines;
    }
};

// Collects a tile's lines by chained calls, each adding words to the signature and a maker to the
// list, until take() hands over the result. The makers run after this object is gone, so they
// capture values and the Theme itself, never `this`.
class Lines
{
public:
    explicit Lines(Theme &theme) : m_theme(theme) {}

    Lines &caption(const QString &symbol, const QString &text)
    {
        return add({QStringLiteral("caption"), symbol, text}, [&theme = m_theme, symbol, text] {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(5);
            auto *icon = new QLabel;
            // The colour is fixed into the pixmap here and does not follow the theme, one reason
            // why the tiles are refilled after a change of appearance.
            icon->setPixmap(Icon::symbol(symbol, theme.styles().colors[Token::muted], 10).pixmap(10, 10));
            layout->addWidget(icon);
            layout->addWidget(new Text(theme, theme.area<HomeStyles>().caption, Token::muted, text), 1);
            return row;
        });
    }
    Lines &text(const QString &text, const QFont &font, Token token)
    {
        // Font and colour count as words too, so a line whose text stays the same is still made
        // again when it turns from ink to red.
        return add({QStringLiteral("text"), text, font.key(), QString::number(int(token))},
                   [&theme = m_theme, text, font, token] { return new Text(theme, font, token, text); });
    }
    Lines &big(const QString &value, const QString &detail)
    {
        return add({QStringLiteral("big"), value, detail}, [&theme = m_theme, value, detail] {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            // Both texts sit on one baseline, although the figure's font is much larger than the
            // detail's.
            layout->addWidget(new Text(theme, theme.area<HomeStyles>().figure, Token::ink, value), 0, Qt::AlignBaseline);
            layout->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, detail), 1, Qt::AlignBaseline);
            return row;
        });
    }
    Lines &bar(qint64 pct)
    {
        return add({QStringLiteral("bar"), QString::number(pct)}, [&theme = m_theme, pct] {
            auto *holder = new QWidget;
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 4, 0, 0);
            layout->addWidget(new ProgressBar(theme.styles().progress, int(pct), 4));
            return holder;
        });
    }
    Lines &pill(const Forecast &forecast)
    {
        // A missing value is written as "-", which no number gives, so "no slack known" and a
        // slack of 0 are told apart.
        return add({QStringLiteral("pill"), forecast.status, forecast.date.value_or(QStringLiteral("-")),
                    forecast.sprintsLeft ? QString::number(*forecast.sprintsLeft) : QStringLiteral("-"),
                    forecast.slackDays ? QString::number(*forecast.slackDays) : QStringLiteral("-")},
                   [&theme = m_theme, forecast] { return new FittingPill(theme, forecast); });
    }
    Lines &phases(const QList<PhaseStrip::Fill> &fills)
    {
        QStringList words{QStringLiteral("phases")};
        for (const PhaseStrip::Fill fill : fills)
            words.append(QString::number(int(fill)));
        return add(words, [&theme = m_theme, fills] { return new PhaseStrip(theme, fills); });
    }
    TileLines take() const { return m_lines; }

private:
    Lines &add(const QStringList &words, std::function<QWidget *()> maker)
    {
        m_lines.signature.append(words);
        // A string of one null character ends each line's words. It marks where a line stops, so
        // words moving from one line to the next change the signature.
        m_lines.signature.append(QString(QChar(0)));
        m_lines.makers.push_back(std::move(maker));
        return *this;
    }

    Theme &m_theme;
    TileLines m_lines;
};

// Only exactly 1 takes the singular: "1 story", but "0 stories" and "2 stories".
QString counted(qint64 n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

} // namespace

Pulse::Pulse(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    // Has to exist before the first refresh() below, which starts by using it.
    m_refresh = new ProjectRefresh(context.model,
                                   {planKinds | ProjectChanges::Kind::Records, {QStringLiteral("risk"), QStringLiteral("checklist")}},
                                   [this](const FileChanges &) { refresh(); }, this);
    // Lines take the theme's colours when made: all are made again.
    connect(&context.theme, &Theme::appearanceChanged, this, [this] {
        // With no signatures remembered, every tile counts as changed and is refilled; the tiles
        // themselves and their arrangement stay.
        m_shown.clear();
        refresh();
    });
    refresh();
}

int Pulse::arrangement() const
{
    // Before the first arrange() there is no layout to ask, and the answer is 0.
    return m_layout ? m_layout->choice(width()) : 0;
}

void Pulse::refresh()
{
    // This run reads the current state, so a refresh still waiting would only repeat it.
    m_refresh->drop();
    const ProjectModel &model = m_context.model;
    const HomeNav &nav = m_context.nav;
    Theme &theme = m_context.theme;
    // The clock is read once, so all tiles are worked out for the same day.
    const QString today = Days::iso(m_context.now());
    const QList<StoryRow> stories = model.stories();
    const Lifecycle life = lifecycle(model, today);
    const std::optional<ActiveSprint> sprint = runningSprint(model);
    const SprintStats stats = sprintStats(model, stories, today);
    const BacklogProgress backlog = backlogProgress(model, stories);
    QList<StoryRow> blockers = stats.blocked;
    // With a running sprint only the blocked stories from its figures count; without one, every
    // blocked story of the project does.
    if (!sprint) {
        blockers.clear();
        for (const StoryRow &row : stories) {
            if (row.meta.status == QLatin1String("blocked"))
                blockers.append(row);
        }
    }
    QList<Risk> high;
    for (const Risk &risk : model.risks()) {
        if (risk.severity == QLatin1String("high"))
            high.append(risk);
    }

    // The order in this list is the order of the tiles on screen. There are three or four: a
    // release or milestone, at most one of sprint, backlog and phase, then blockers and risks.
    QList<Kind> kinds;
    QHash<Kind, TileLines> lines;
    QHash<Kind, std::function<void()>> actions;

    if (life.next) {
        kinds.append(Kind::release);
        const ReleaseRecord &record = life.next->record;
        QString caption = tr("Next release");
        if (record.date)
            caption += QStringLiteral(" \u00b7 ") + Days::shortLabel(record.date);
        lines[Kind::release] = Lines(theme)
                                   .caption(QStringLiteral("flag"), caption)
                                   .text(record.name, theme.area<HomeStyles>().tileTitle, Token::ink)
                                   .pill(life.next->forecast)
                                   .take();
        actions[Kind::release] = [nav] { nav.show(QStringLiteral("roadmap")); };
    } else {
        kinds.append(Kind::milestone);
        const std::optional<NextMilestone> milestone = model.nextMilestone();
        QString when = tr("Add one when the PRD is approved");
        if (milestone) {
            // Negative for a past date: a milestone of yesterday gives -1 and "1 day late", one of
            // today 0 and "in 0 days", one of tomorrow "in 1 day".
            const qint64 days = Days::between(today, milestone->date);
            // A past day reads as late, as the release's own slack does.
            if (days < 0)
                when = milestone->label + QStringLiteral(" \u00b7 ")
                    + (days == -1 ? tr("1 day late") : tr("%1 days late").arg(-days));
            else
                when = milestone->label + QStringLiteral(" \u00b7 ")
                    + (days == 1 ? tr("in 1 day") : tr("in %1 days").arg(days));
        }
        lines[Kind::milestone] = Lines(theme)
                                     .caption(QStringLiteral("flag"), tr("Next milestone"))
                                     .text(milestone ? milestone->title : tr("Nothing planned"),
                                           theme.area<HomeStyles>().tileTitle, Token::ink)
                                     .text(when, theme.area<HomeStyles>().meta, Token::muted)
                                     .take();
    }

    // The first case that holds wins, and possibly none does: with no sprint and no stories in the
    // backlog, a project that is live or has a next release gets no tile here.
    if (sprint) {
        kinds.append(Kind::sprint);
        lines[Kind::sprint] =
            Lines(theme)
                .text(tr("%1 \u00b7 %2 days left").arg(sprint->name, QString::number(stats.daysLeft)), theme.area<HomeStyles>().caption, Token::muted)
                .big(QStringLiteral("%1%").arg(stats.pct), tr("%1/%2 pts").arg(stats.done).arg(stats.total))
                .bar(stats.pct)
                .take();
        actions[Kind::sprint] = [nav] { nav.show(QStringLiteral("board")); };
    } else if (backlog.stories >= 1) {
        kinds.append(Kind::backlog);
        QString caption = tr("Backlog \u00b7 %1").arg(counted(backlog.stories, "story", "stories"));
        if (backlog.epics >= 1)
            caption += QStringLiteral(" \u00b7 ") + counted(backlog.epics, "epic", "epics");
        lines[Kind::backlog] =
            Lines(theme)
                .text(caption, theme.area<HomeStyles>().caption, Token::muted)
                .big(QStringLiteral("%1%").arg(backlog.pct), tr("%1/%2 pts").arg(backlog.donePoints).arg(backlog.points))
                .bar(backlog.pct)
                .take();
        actions[Kind::backlog] = [nav] { nav.show(QStringLiteral("backlog")); };
    } else if (!life.isLive && !life.next) {
        kinds.append(Kind::phase);
        const QList<HomePhase> all = phases(model, today);
        const HomePhase current = currentPhase(model, today);
        // The current phase is found by its label, as it comes from a separate call; if no label
        // matches, the first phase counts as current.
        qsizetype index = 0;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].label == current.label) {
                index = i;
                break;
            }
        }
        QList<PhaseStrip::Fill> fills;
        for (qsizetype i = 0; i < all.size(); ++i) {
            // Done wins over position. With the current phase at index 2, phases 0 and 1 are past
            // whatever their state, a later one is ahead unless it is done, and phase 2 itself
            // shows as past if done.
            if (i < index || all[i].state == PhaseState::done)
                fills.append(PhaseStrip::Fill::past);
            else
                fills.append(i == index ? PhaseStrip::Fill::current : PhaseStrip::Fill::ahead);
        }
        lines[Kind::phase] = Lines(theme)
                                 .text(tr("Phase \u00b7 no sprint yet"), theme.area<HomeStyles>().caption, Token::muted)
                                 .text(current.label, theme.area<HomeStyles>().figure, Token::ink)
                                 .phases(fills)
                                 .take();
    }

    kinds.append(Kind::blockers);
    QStringList blocked;
    // A blocker with a note reads as key and note, one without as its key alone.
    for (const StoryRow &row : std::as_const(blockers))
        blocked.append(row.meta.note ? row.meta.key + QStringLiteral(" \u00b7 ") + *row.meta.note : row.meta.key);
    lines[Kind::blockers] =
        Lines(theme)
            .caption(QStringLiteral("timer"), tr("Open blockers"))
            .text(QString::number(blockers.size()), theme.area<HomeStyles>().figure, blockers.isEmpty() ? Token::ink : Token::stRed)
            .text(blockers.isEmpty() ? tr("Nothing blocked") : blocked.join(QStringLiteral(", ")), theme.area<HomeStyles>().meta,
                  Token::muted)
            .take();
    // The tile opens the first blocker in the list; with none it gets no action.
    if (!blockers.isEmpty())
        actions[Kind::blockers] = [nav, id = blockers.first().id] { nav.open(id); };

    kinds.append(Kind::risks);
    lines[Kind::risks] = Lines(theme)
                             .caption(QStringLiteral("exclamationmark.triangle"), tr("High risks"))
                             .text(QString::number(high.size()), theme.area<HomeStyles>().figure,
                                   high.isEmpty() ? Token::ink : Token::stRed)
                             .text(high.isEmpty() ? tr("None open") : high.first().title, theme.area<HomeStyles>().meta, Token::muted)
                             .take();

    // Tiles of kinds that no longer apply go first. Their signature goes with them: if it stayed,
    // a tile of that kind created later would look up to date and remain empty.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!kinds.contains(it.key())) {
            delete it.value();
            m_shown.remove(it.key());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (const Kind kind : std::as_const(kinds)) {
        // A reference into the map: a new kind is inserted with a null pointer, and the tile
        // created next is stored through it.
        PulseTile *&tile = m_tiles[kind];
        if (!tile)
            tile = new PulseTile(theme, this);
        const TileLines &made = lines[kind];
        const auto shown = m_shown.constFind(kind);
        // Refilled if nothing is recorded for the kind or its words differ. The signature is
        // stored along with the new lines, so the two always describe the same content.
        if (shown == m_shown.cend() || *shown != made.signature) {
            tile->setLines(made.make());
            m_shown.insert(kind, made.signature);
        }
        // Set on every refresh because the signature does not cover it. A kind without an entry
        // gives an empty function, which replaces the action of an earlier refresh.
        tile->setAction(actions.value(kind));
    }
    // Compared with order, so a kind added, removed or moved leads to a new layout, while new text
    // in the same tiles does not.
    if (kinds != m_kinds) {
        m_kinds = kinds;
        arrange();
    }
}

void Pulse::arrange()
{
    // A widget can have only one layout, so the old one goes before the new one is installed.
    // Deleting a layout leaves the tiles alive, as they are children of this widget.
    delete m_layout;
    m_layout = new FirstFit(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        PulseTile *tile = m_tiles.value(m_kinds[i]);
        // Each tile is asked for twice, once per arrangement, because a layout item can belong to
        // only one layout.
        QLayoutItem *inRow = m_layout->use(tile);
        inRow->setAlignment(Qt::AlignVCenter);
        row->addItem(inRow);
        // Fills two columns row by row: four tiles take (0,0), (0,1), (1,0) and (1,1), while three
        // leave the last cell empty.
        grid->addItem(m_layout->use(tile), int(i / 2), int(i % 2));
    }
    // The order matters: the single row is offered first, and the grid is the alternative for when
    // it does not fit.
    m_layout->addArrangement(row);
    m_layout->addArrangement(grid);
}

} // namespace Homes
