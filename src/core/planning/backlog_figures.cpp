/*
 * Computes progress figures and display labels for a backlog, and decides which stories pass a
 * filter. Nothing is kept between calls, so the functions do not depend on an order. Point sums go
 * through Numbers::add, and percentages are multiplied out in Numbers::Wide before they are
 * divided. Wording passes through one translation context, and a story counts as done when its
 * status text is exactly "done".
 */
#include "core/planning/backlog_figures.h"

#include "core/text/numbers_p.h"
#include "core/text/texts_p.h"

#include <QCoreApplication>
#include <QSet>

namespace BacklogFigures {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BacklogFigures", text);
}

QString counted(qsizetype count, const char *one, const char *many, const QLocale &locale)
{
    return locale.toString(count) + QLatin1Char(' ') + (count == 1 ? tr(one) : tr(many));
}

bool isDone(const StoryRow &story)
{
    return story.meta.status == QLatin1String("done");
}

} // namespace

// Membership is read from the epics' story lists, not from a story's own epic key, so a story
// naming an epic that is not in the list stays loose.
QList<StoryRow> loose(const QList<StoryRow> &stories, const QList<EpicRow> &epics)
{
    QSet<QString> filed;
    for (const EpicRow &epic : epics) {
        for (const StoryRow &story : epic.stories)
            filed.insert(story.id);
    }
    QList<StoryRow> result;
    for (const StoryRow &story : stories) {
        if (!filed.contains(story.id))
            result.append(story);
    }
    return result;
}

qint64 percent(const QList<StoryRow> &stories)
{
    if (stories.isEmpty())
        return 0;
    qint64 total = 0;
    qint64 done = 0;
    qint64 doneCount = 0;
    for (const StoryRow &story : stories) {
        total = Numbers::add(total, story.meta.points);
        if (isDone(story)) {
            done = Numbers::add(done, story.meta.points);
            ++doneCount;
        }
    }
    // Points decide once their sum is above zero; otherwise stories are counted, so one done of
    // three gives 33. Both divisions truncate: 5 of 8 points is 500 / 8, hence 62. The early
    // return for an empty list keeps this divisor above zero.
    if (total <= 0)
        return qint64(Numbers::Wide(doneCount) * 100 / stories.size());
    return Numbers::saturate(Numbers::Wide(done) * 100 / total);
}

QString hint(const QList<StoryRow> &stories, qsizetype epicCount, const std::optional<ActiveSprint> &running,
             const QLocale &locale)
{
    qint64 total = 0;
    qint64 done = 0;
    for (const StoryRow &story : stories) {
        total = Numbers::add(total, story.meta.points);
        if (isDone(story))
            done = Numbers::add(done, story.meta.points);
    }
    const QString sprint = running ? running->name + tr(" is running") : tr("no sprint yet");
    return counted(stories.size(), "story", "stories", locale) + QStringLiteral(" · ")
        + counted(epicCount, "epic", "epics", locale) + QStringLiteral(" · ")
        + tr("%1 of %2 points done").arg(locale.toString(done), locale.toString(total)) + QStringLiteral(" · ")
        + sprint;
}

qsizetype countWithStatus(const QList<StoryRow> &stories, const QString &status)
{
    return std::count_if(stories.cbegin(), stories.cend(),
                         [&](const StoryRow &story) { return story.meta.status == status; });
}

bool matches(const StoryRow &story, const std::optional<QString> &filter, const QString &query,
             const std::function<QString(const QString &owner)> &ownerName)
{
    if (filter && story.meta.status != *filter)
        return false;
    const QString wanted = Texts::trimmedOfSpacesAndTabs(query).toLower();
    if (wanted.isEmpty())
        return true;
    // Key, title and owner are joined by spaces, so a query may run across a boundary: "12 cart"
    // finds key SHOP-12 titled "Cart". ownerName is called only for a query that is not blank, and
    // must be callable then.
    const QString text = story.meta.key + QLatin1Char(' ') + story.title + QLatin1Char(' ') + ownerName(story.meta.owner);
    return text.toLower().contains(wanted);
}

QString ownerLabel(const QString &displayName)
{
    const QStringList words = displayName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? tr("Unassigned") : words.first();
}

QString sprintLabel(qint64 sprint, const std::optional<ActiveSprint> &running, const QLocale &locale)
{
    // Zero is tested before the running sprint, so it reads as the backlog whatever sprint is
    // running.
    if (sprint == 0)
        return tr("Backlog");
    if (running && running->number == sprint)
        return tr("In sprint");
    return tr("Sprint %1").arg(locale.toString(sprint));
}

QString pointsLabel(qint64 points, const QLocale &locale)
{
    return tr("%1pt").arg(locale.toString(points));
}

} // namespace BacklogFigures
