#pragma once

#include "core/rows/file_rows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

//! The first version of a new story or epic document.
struct StoryDocument
{
    StoryMeta meta;
    QString content;

    friend bool operator==(const StoryDocument &, const StoryDocument &) = default;
};

//! Pure text operations over story and epic documents: their first text, the status
//! line people read, keys and file-name slugs of new stories, titles and criteria.
namespace Stories {

//! Words a file-name slug leaves out.
const QSet<QString> &filler();

//! A new epic when \a kind is exactly "epic", otherwise a new story: metadata with
//! \a key and status "ready", and the document text ending in a line feed.
StoryDocument newContent(const QString &kind, const QString &key, const QString &title);

//! "**Status:** … · **Owner:** … · **Points:** …", then Epic and Release when set.
//! The owner is \a owner when given and not empty, else the stored owner, else
//! "Unassigned".
QString statusLine(const StoryMeta &meta, const std::optional<QString> &owner = std::nullopt);

//! \a prefix, "-" and one more than the largest number among the keys of \a metas
//! that start with \a prefix and "-" (letter case aside). The number saturates at
//! the largest 64-bit value.
QString nextKey(const QString &prefix, const QList<StoryMeta> &metas);

//! Up to \a maxWords words of \a title, folded to a-z and 0-9, joined with "-" and
//! at most \a max characters long; filler words left out unless all are filler;
//! "untitled" when nothing is left.
QString fileSlug(const QString &title, int maxWords, int max);

//! The first non-empty line without a leading "#" and a leading "KEY-12 · ".
QString title(const QString &text);

//! The "- " bullets under "## Acceptance criteria", in order, empty ones included.
QStringList criteria(const QString &text);
//! Whether criteria() of \a text has any bullet, without making the list.
bool hasCriteria(const QString &text);

//! "story" or "epic" for a file name with that extension (any case), otherwise none.
std::optional<QString> kind(const QString &fileName);

} // namespace Stories
