/*
 * Holds text rules of the chat composer as plain functions without state: shortening a name,
 * joining a dictated text to the draft, and deciding whether Send is open.
 */
#include "core/chat/composer_rules.h"

#include "core/text/texts_p.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

//! The offsets at which user-perceived characters start, and the text's end.
QList<qsizetype> graphemeBounds(const QString &text)
{
    QList<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 past the end, which ends the loop. Offset 0 is always added, so n
    // characters give n + 1 bounds and an empty text gives one.
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        bounds.append(at);
    return bounds;
}

} // namespace

namespace ComposerRules {

QString shortName(const QString &name)
{
    constexpr qsizetype whole = 28, side = 13;
    const QList<qsizetype> bounds = graphemeBounds(name);
    const qsizetype characters = bounds.size() - 1;
    if (characters <= whole)
        return name;
    // Cuts at bounds, never inside a character: of 30, characters 0 to 12 and 17 to 29 stay.
    return name.left(bounds.at(side)) + u'…' + name.sliced(bounds.at(characters - side));
}

QString joinTranscript(const QString &draft, const QString &transcript)
{
    const QString kept = Texts::trimmedOfSpacesAndTabs(draft);
    if (kept.isEmpty())
        return transcript;
    if (transcript.isEmpty())
        return kept;
    return kept + u' ' + transcript;
}

bool canSend(const QString &draft, bool hasPending, bool busy)
{
    // Pending items alone may go even while busy.
    if (draft.trimmed().isEmpty())
        return hasPending;
    return !busy;
}

} // namespace ComposerRules
