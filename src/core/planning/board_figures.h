#pragma once

#include "core/rows/account_rows.h"
#include "core/rows/planning_rows.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

//! The figures of the board: its column width, heading, epic titles and which drops
//! it takes. Pure functions; numbers are written in \a locale.
namespace BoardFigures {

//! The text a dragged card carries, before the story's file id.
inline constexpr QLatin1StringView dragPrefix{"vantoly-story:"};

//! Below 600: one column nearly as wide as the board (at least 200); from 600 five
//! columns share the width, each 196 to 300 wide.
double columnWidth(double boardWidth);

//! The running sprint's name, else "All work".
QString title(const std::optional<ActiveSprint> &running);
//! "5 of 13 points done · 3 days left" (Planning::daysLeft on \a today), else the sentence
//! that the board shows every story.
QString hint(const QList<StoryRow> &shown, const std::optional<ActiveSprint> &running, const QString &today,
             const QLocale &locale = QLocale());

//! Epic titles by lower-cased key; the first epic of a key wins.
QHash<QString, QString> epicTitles(const QList<EpicRow> &epics);

//! The story file id that a drop of \a texts (the first counts) names when it is a
//! card of a story among \a files; none otherwise.
std::optional<QString> droppedStory(const QStringList &texts, const QHash<QString, FileRow> &files);

//! Whether \a member (none: not a member) may move a story owned by \a owner;
//! \a me is the signed-in person.
bool mayMove(const std::optional<Member> &member, const QString &owner, const std::optional<Person> &me);

//! "Couldn't move <key>: <reason>".
QString moveFailed(const QString &key, const QString &reason);

} // namespace BoardFigures
