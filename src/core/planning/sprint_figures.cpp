/*
 * Turns sprint records, their stories and the velocity into the texts, chart values and card
 * figures of the sprints, and proposes the number and dates of a new one. Nothing is kept between
 * calls; lists are read or copied, and the current day comes in as an argument. Points of stories
 * are totalled by sum() and shares worked out by percent(), so the chart, the cards and the
 * completion message count alike. Stored figures of a record may be missing, and each function
 * picks its own fallback.
 */
#include "core/planning/sprint_figures.h"

#include "core/text/days.h"
#include "core/text/numbers_p.h"

#include <QCoreApplication>

#include <algorithm>

namespace SprintFigures {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SprintFigures", text);
}

// Sort key for displayOrder(): lower comes first, and a state not named here goes after the closed
// ones.
int rank(const QString &state)
{
    if (state == QLatin1String("active"))
        return 0;
    if (state == QLatin1String("planned"))
        return 1;
    if (state == QLatin1String("closed"))
        return 2;
    return 3;
}

bool isDone(const StoryRow &story)
{
    return story.meta.status == QLatin1String("done");
}

// Adds with saturation, so huge stored points stop at the 64-bit limit instead of overflowing.
qint64 sum(const QList<StoryRow> &stories, bool doneOnly)
{
    qint64 total = 0;
    for (const StoryRow &story : stories) {
        if (!doneOnly || isDone(story))
            total = Numbers::add(total, story.meta.points);
    }
    return total;
}

} // namespace

QList<SprintRecord> displayOrder(QList<SprintRecord> sprints)
{
    // Numbers ascend within a state, so planned 4, closed 1, active 3, closed 2 becomes 3, 4, 1,
    // 2. The stable sort keeps records of equal state and number in their given order.
    std::stable_sort(sprints.begin(), sprints.end(), [](const SprintRecord &a, const SprintRecord &b) {
        const int ra = rank(a.state);
        const int rb = rank(b.state);
        return ra != rb ? ra < rb : a.number < b.number;
    });
    return sprints;
}

qsizetype closedCount(const QList<SprintRecord> &sprints)
{
    return std::count_if(sprints.cbegin(), sprints.cend(), [](const SprintRecord &sprint) {
        // Tests that a completed figure exists, not its size: a closed sprint that completed 0
        // points counts, one without the figure does not.
        return sprint.state == QLatin1String("closed") && sprint.completed;
    });
}

QString number(double value, const QLocale &locale)
{
    // The shortest digits that read back as the same value, so 12.5 stays "12.5" and 12.0 becomes
    // "12".
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QString hint(const QList<SprintRecord> &sprints, const Velocity &velocity, const QLocale &locale)
{
    QString text = locale.toString(sprints.size()) + QLatin1Char(' ')
        + (sprints.size() == 1 ? tr("sprint") : tr("sprints")) + QStringLiteral(" · ")
        + tr("%1 closed").arg(locale.toString(closedCount(sprints)));
    if (velocity.perSprint)
        text += QStringLiteral(" · ") + tr("%1 points a sprint on average").arg(number(*velocity.perSprint, locale));
    return text;
}

QList<ChartItem> chartItems(const Velocity &velocity, const std::optional<SprintRecord> &running,
                            const QList<StoryRow> &runningStories)
{
    QList<ChartItem> items;
    for (const SprintRecord &sprint : velocity.recent)
        items.append({QStringLiteral("S%1").arg(sprint.number), sprint.committed.value_or(0),
                      sprint.completed.value_or(0)});
    // The running sprint comes last and is measured from its stories as they stand now, whereas
    // the bars before it use the figures stored in their records.
    if (running)
        items.append({QStringLiteral("S%1").arg(running->number), sum(runningStories, false),
                      sum(runningStories, true)});
    return items;
}

qint64 percent(qint64 done, qint64 committed)
{
    // Also keeps the division below from meeting zero.
    if (committed < 1)
        return 0;
    // Multiplying in the wide type keeps a large done count from overflowing. The result is not
    // capped at 100: 15 done of 10 committed gives 150.
    return Numbers::saturate(Numbers::Wide(done) * 100 / committed);
}

QList<Stat> stats(const Velocity &velocity, const QLocale &locale)
{
    // Relies on velocity.recent being ordered oldest first. With no recent sprint an empty record
    // stands in, so missing figures read as 0.
    const SprintRecord last = velocity.recent.isEmpty() ? SprintRecord() : velocity.recent.constLast();
    const qint64 committed = last.committed.value_or(0);
    const qint64 completed = last.completed.value_or(0);
    qint64 carried = 0;
    // last() must not be asked for more elements than the list has, hence the smaller of 3 and its
    // size.
    for (const SprintRecord &sprint : velocity.recent.last(std::min<qsizetype>(3, velocity.recent.size())))
        carried = Numbers::add(carried, sprint.carried.value_or(0));
    const QString pace = velocity.perSprint ? tr("%1 pts").arg(number(*velocity.perSprint, locale))
                                            : QStringLiteral("—");
    return {
        {tr("Average pace"), pace, tr("last 3 sprints")},
        {tr("Last sprint"), tr("%1 of %2").arg(locale.toString(completed), locale.toString(committed)),
         tr("%1% of what was committed").arg(locale.toString(percent(completed, committed)))},
        {tr("Carried over"), tr("%1 pts").arg(locale.toString(carried)), tr("across the last 3 sprints")},
        {tr("Sprint length"), tr("%1 days").arg(locale.toString(velocity.sprintDays)), tr("on average")},
    };
}

CardPoints cardPoints(const SprintRecord &sprint, const QList<StoryRow> &stories, const QLocale &locale)
{
    CardPoints points;
    const bool closed = sprint.state == QLatin1String("closed");
    // A closed sprint keeps the figures stored at its record, whatever its stories say now; each
    // figure falls back to the stories separately when it is missing. In other states both are
    // summed from the stories.
    points.committed = closed && sprint.committed ? *sprint.committed : sum(stories, false);
    points.done = closed && sprint.completed ? *sprint.completed : sum(stories, true);
    points.pct = percent(points.done, points.committed);
    // The label prefers the stored commitment in any state, while pct is measured against
    // points.committed.
    points.label = tr("%1/%2 pt").arg(locale.toString(points.done),
                                      locale.toString(sprint.committed.value_or(points.committed)));
    return points;
}

QString stateLabel(const QString &state)
{
    if (state == QLatin1String("active"))
        return tr("Running");
    if (state == QLatin1String("planned"))
        return tr("Planned");
    return tr("Closed");
}

QString datesLabel(const SprintRecord &sprint)
{
    if (sprint.start.isEmpty())
        return {};
    return Days::shortLabel(sprint.start) + tr(" to ") + Days::shortLabel(sprint.end);
}

std::optional<SprintRecord> next(const QList<SprintRecord> &all, const SprintRecord &sprint)
{
    // Takes the first match in list order, not the lowest number, so the list must hold its
    // planned sprints by ascending number, as displayOrder() leaves them.
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const SprintRecord &each) {
        return each.state == QLatin1String("planned") && each.number > sprint.number;
    });
    if (found == all.cend())
        return std::nullopt;
    return *found;
}

bool carriesToNext(bool toNext, const std::optional<SprintRecord> &next)
{
    return toNext && next.has_value();
}

QString completionMessage(const QList<StoryRow> &unfinished, const QLocale &locale)
{
    // Formatted up front because both unfinished wordings use it: as %1 for a single story, but as
    // %2 for several, where %1 is the story count.
    const QString points = locale.toString(sum(unfinished, false));
    if (unfinished.isEmpty())
        return tr("Everything is done. Close the sprint?");
    if (unfinished.size() == 1)
        return tr("1 story isn't done (%1 pts). Move it to").arg(points);
    return tr("%1 stories aren't done (%2 pts). Move them to").arg(locale.toString(unfinished.size()), points);
}

qint64 nextNumber(const QList<SprintRecord> &sprints)
{
    // Starting from 0 makes the first sprint number 1. Gaps are not filled: 1, 2 and 5 give 6.
    qint64 highest = 0;
    for (const SprintRecord &sprint : sprints)
        highest = std::max(highest, sprint.number);
    return Numbers::add(highest, 1);
}

QDate proposedStart(const QList<SprintRecord> &sprints, const QDate &today)
{
    QList<SprintRecord> byNumber = sprints;
    std::stable_sort(byNumber.begin(), byNumber.end(),
                     [](const SprintRecord &a, const SprintRecord &b) { return a.number < b.number; });
    // Searches from the highest number down for a sprint with an end text. Only that one is tried:
    // if its end cannot be read as a day, the Monday rule below applies rather than an earlier
    // sprint's end.
    const auto last = std::find_if(byNumber.crbegin(), byNumber.crend(),
                                   [](const SprintRecord &sprint) { return !sprint.end.isEmpty(); });
    if (last != byNumber.crend()) {
        if (const std::optional<QDateTime> end = Days::date(last->end))
            return end->date().addDays(1);
    }
    // Sunday = 1 … Saturday = 7; the next Monday strictly after today.
    const int weekday = today.dayOfWeek() % 7 + 1;
    // Monday is 2 here, so 9 - weekday counts the days to the next one: Wednesday is 4 and gives
    // 5, Sunday is 1 and gives 8 % 7 = 1. On a Monday it gives 0, which is turned into a full
    // week.
    const int ahead = (9 - weekday) % 7;
    return today.addDays(ahead == 0 ? 7 : ahead);
}

QDate proposedEnd(const QDate &start)
{
    // Both ends count as sprint days, so adding 13 makes 14 days: a Monday start ends on the
    // Sunday of the following week, and proposedStart() then continues on a Monday.
    return start.addDays(13);
}

} // namespace SprintFigures
