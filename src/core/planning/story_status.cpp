/*
 * Translates between status text, StoryStatus and the label people read. One table holds both
 * spellings: fromRawValue searches it, while rawValue and label index it by the enum's value. Text
 * that matches no row still gets a label, built word by word in labelFor.
 */
#include "core/planning/story_status.h"

namespace {

struct Names
{
    QLatin1StringView raw;
    QLatin1StringView label;
};

// Rows must follow the order of StoryStatus::Value, which is their index: inReview is 3, so
// in_review is the fourth row.
constexpr std::array<Names, 5> names{{
    {QLatin1StringView("ready"), QLatin1StringView("Ready")},
    {QLatin1StringView("in_progress"), QLatin1StringView("In progress")},
    {QLatin1StringView("blocked"), QLatin1StringView("Blocked")},
    {QLatin1StringView("in_review"), QLatin1StringView("In review")},
    {QLatin1StringView("done"), QLatin1StringView("Done")},
}};

} // namespace

std::optional<StoryStatus> StoryStatus::fromRawValue(QStringView raw)
{
    for (const Value value : allCases()) {
        if (raw == names[value].raw)
            return StoryStatus(value);
    }
    return std::nullopt;
}

QLatin1StringView StoryStatus::rawValue() const
{
    return names[m_value].raw;
}

QString StoryStatus::label() const
{
    return names[m_value].label;
}

QString StoryStatus::labelFor(const QString &status)
{
    // The match is case-sensitive: in_progress gives "In progress", while IN_PROGRESS misses the
    // table and becomes "In Progress" below.
    if (const std::optional<StoryStatus> known = fromRawValue(status))
        return known->label();
    const QString spaced = QString(status).replace(QLatin1Char('_'), QLatin1Char(' '));
    // Word by word; a first letter outside the basic plane is a surrogate pair.
    QString result;
    result.reserve(spaced.size());
    qsizetype i = 0;
    while (i < spaced.size()) {
        if (spaced.at(i).isSpace()) {
            result.append(spaced.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < spaced.size() && !spaced.at(end).isSpace())
            ++end;
        const qsizetype first = spaced.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
        result.append(spaced.mid(i, first).toUpper());
        result.append(spaced.mid(i + first, end - i - first).toLower());
        i = end;
    }
    return result;
}
