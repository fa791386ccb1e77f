/*
 * Works out what a board shows and accepts: column width, heading, progress, epic titles, dropped
 * cards and status moves. No state is kept here; even today's date is passed in. droppedStory
 * turns the text of a drag into a story id, while mayMove separately answers whether the person
 * may move such a story, so a caller needs both answers.
 */
#include "core/planning/board_figures.h"

#include "core/planning/planning.h"
#include "core/planning/story_rights.h"
#include "core/text/numbers_p.h"

#include <QCoreApplication>

#include <algorithm>

namespace BoardFigures {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BoardFigures", text);
}

} // namespace

double columnWidth(double boardWidth)
{
    if (boardWidth < 600)
        return std::max(boardWidth - 56 - 40, 200.0);
    // A board 1400 wide gives (1400 - 104) / 5 = 259.2; at 1000 the share is 179.2 and is raised
    // to 196, so the five columns then need more than the board's width.
    return std::clamp((boardWidth - 56 - 48) / 5, 196.0, 300.0);
}

QString title(const std::optional<ActiveSprint> &running)
{
    return running ? running->name : tr("All work");
}

QString hint(const QList<StoryRow> &shown, const std::optional<ActiveSprint> &running, const QString &today,
            const QLocale &locale)
{
    if (!running)
        return tr("No sprint is running, so the board shows every story");
    qint64 total = 0;
    qint64 done = 0;
    for (const StoryRow &story : shown) {
        total = Numbers::add(total, story.meta.points);
        if (story.meta.status == QLatin1String("done"))
            done = Numbers::add(done, story.meta.points);
    }
    return tr("%1 of %2 points done · %3 days left")
        .arg(locale.toString(done), locale.toString(total), locale.toString(Planning::daysLeft(*running, today)));
}

QHash<QString, QString> epicTitles(const QList<EpicRow> &epics)
{
    QHash<QString, QString> titles;
    for (const EpicRow &epic : epics) {
        const QString key = epic.key.toLower();
        // QHash::insert would replace an earlier title, hence the check that keeps the first epic
        // of a key.
        if (!titles.contains(key))
            titles.insert(key, epic.title);
    }
    return titles;
}

std::optional<QString> droppedStory(const QStringList &texts, const QHash<QString, FileRow> &files)
{
    if (texts.isEmpty() || !texts.first().startsWith(dragPrefix))
        return std::nullopt;
    const QString id = texts.first().sliced(dragPrefix.size());
    const auto found = files.constFind(id);
    // The prefix alone proves nothing: the id must still be among the files and carry story
    // metadata.
    if (found == files.cend() || !found->story)
        return std::nullopt;
    return id;
}

bool mayMove(const std::optional<Member> &member, const QString &owner, const std::optional<Person> &me)
{
    // Someone who is not a member is passed on with no roles, so StoryRights still decides, with
    // ownership taken into account.
    const QList<Role> roles = member ? member->roles : QList<Role>{};
    return StoryRights::canMoveStatus(roles, StoryRights::isMine(owner, me));
}

QString moveFailed(const QString &key, const QString &reason)
{
    return tr("Couldn't move %1: %2").arg(key, reason);
}

} // namespace BoardFigures
