/*
 * Turns release rows, epics and forecasts that were computed elsewhere into the short translated
 * texts of the roadmap, and works out its column width. Nothing is kept between calls. Numbers are
 * formatted by the locale and wording goes through tr(), with counted() joining the two where a
 * noun has a singular and a plural. A forecast whose status is "done" loses its landing, sprint
 * and slack texts through one shared check.
 */
#include "core/planning/release_figures.h"

#include "core/planning/sprint_figures.h"
#include "core/text/days.h"

#include <QCoreApplication>

namespace ReleaseFigures {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReleaseFigures", text);
}

// Exactly 1 takes the singular, so 0 reads "0 epics".
QString counted(qsizetype count, const char *one, const char *many, const QLocale &locale)
{
    return locale.toString(count) + QLatin1Char(' ') + (count == 1 ? tr(one) : tr(many));
}

// The roadmap gives this status to released rows and also to open ones whose stories have no
// points outstanding.
bool isDone(const Forecast &forecast)
{
    return forecast.status == QLatin1String("done");
}

} // namespace

QString landing(const Forecast &forecast)
{
    if (!forecast.date || isDone(forecast))
        return {};
    return tr("· lands ") + Days::shortLabel(forecast.date);
}

QString summary(qsizetype upcoming, qsizetype unscheduled, const std::optional<double> &meanVelocity,
                const QLocale &locale)
{
    QString text = locale.toString(upcoming) + tr(" upcoming ") + (upcoming == 1 ? tr("release") : tr("releases"))
        + QStringLiteral(" · ") + counted(unscheduled, "epic", "epics", locale) + tr(" not scheduled");
    if (meanVelocity)
        return text + tr(" · forecasts use %1 points a sprint").arg(SprintFigures::number(*meanVelocity, locale));
    return text + tr(" · forecasts appear once a sprint has closed");
}

int columnWidth(int pageWidth)
{
    // 80 comes off before the limits apply: a page of 360 gives 280, one below 320 gives 240 and
    // one above 400 gives 320.
    return std::min(std::max(pageWidth - 56 - 24, 240), 320);
}

QString figuresLine(const ReleaseRow &row, const QLocale &locale)
{
    const qsizetype stories = row.stories.size();
    QString text = tr("%1 of %2 points").arg(locale.toString(row.donePoints), locale.toString(row.points))
        + QStringLiteral(" · ") + counted(stories, "story", "stories", locale);
    // Left out when all stories are ready, as it would only repeat the story count; 0 ready of 5
    // is still told.
    if (stories > 0 && row.ready < stories)
        text += QStringLiteral(" · ") + tr("%1 ready to start").arg(locale.toString(row.ready));
    if (row.forecast.sprintsLeft && !isDone(row.forecast))
        text += QStringLiteral(" · ")
            + tr("about %1 sprints of work to get here").arg(SprintFigures::number(*row.forecast.sprintsLeft, locale));
    return text;
}

std::optional<Slack> slack(const Forecast &forecast, const QLocale &locale)
{
    if (!forecast.slackDays || isDone(forecast))
        return std::nullopt;
    const qint64 days = *forecast.slackDays;
    // Only a negative count is late, so 0 reads "0 days of slack"; -3 is negated for the text and
    // reads "3 days late".
    if (days < 0)
        return Slack{tr("%1 days late").arg(locale.toString(-days)), true};
    return Slack{tr("%1 days of slack").arg(locale.toString(days)), false};
}

QString targetLabel(const std::optional<QString> &date, bool planner)
{
    if (date)
        return tr("Target ") + Days::shortLabel(date);
    return planner ? tr("Set a target date") : tr("No target date");
}

QString countLine(const EpicRow &epic, const QLocale &locale)
{
    const qsizetype done = std::count_if(epic.stories.cbegin(), epic.stories.cend(), [](const StoryRow &story) {
        return story.meta.status == QLatin1String("done");
    });
    return tr("%1/%2 stories · %3/%4 pt")
        .arg(locale.toString(done), locale.toString(epic.stories.size()), locale.toString(epic.donePoints),
             locale.toString(epic.points));
}

QString releasedLine(const ReleaseRow &row, const QLocale &locale)
{
    // Without done points the line falls back to the full size: 0 done of 8 reads "8 pts".
    const qint64 points = row.donePoints >= 1 ? row.donePoints : row.points;
    return tr("%1 stories · %2 pts").arg(locale.toString(row.stories.size()), locale.toString(points));
}

QString holdings(qsizetype epics, qsizetype stories, const QLocale &locale)
{
    QStringList parts;
    if (epics > 0)
        parts.append(counted(epics, "epic", "epics", locale));
    if (stories > 0)
        parts.append(counted(stories, "story", "stories", locale));
    // The joiner stands only between two parts, so one kind alone reads "2 epics".
    return parts.join(tr(" and "));
}

} // namespace ReleaseFigures
