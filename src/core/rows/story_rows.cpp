/*
 * Holds rows together with a list of positions into them; a newly built set lists every row in
 * order.
 */
#include "core/rows/story_rows.h"

#include <algorithm>
#include <numeric>

StoryRows::StoryRows(QList<StoryRow> rows)
    : m_list(std::move(rows)), m_positions(m_list.size())
{
    std::iota(m_positions.begin(), m_positions.end(), qsizetype(0));
}

StoryRows::StoryRows(std::initializer_list<StoryRow> rows)
    : StoryRows(QList<StoryRow>(rows))
{
}

StoryRows::StoryRows(QList<StoryRow> list, QList<qsizetype> positions)
    : m_list(std::move(list)), m_positions(std::move(positions))
{
}

void StoryRows::append(const StoryRow &story)
{
    m_list.append(story);
    // With 5 rows and positions {1, 3}, the new row has index 5, giving {1, 3, 5}.
    m_positions.append(m_list.size() - 1);
}

bool operator==(const StoryRows &a, const StoryRows &b)
{
    // The same buffer and positions mean equal rows, which saves comparing them one by one.
    if (a.m_list.constData() == b.m_list.constData() && a.m_positions == b.m_positions)
        return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
