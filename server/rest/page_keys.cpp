/*
 * Keeps a short list of where recent reads ended, all from one data state: resume and remember
 * both call follow first, which empties the list when that state changes.
 */
#include "page_keys.h"

#include <algorithm>

namespace Server {

namespace {

constexpr qsizetype capacity = 32;

} // namespace

void PageKeys::follow(const QString &dataState)
{
    if (dataState == m_dataState)
        return;
    m_entries.clear();
    m_dataState = dataState;
}

std::optional<PageKeys::Resume> PageKeys::resume(const QString &sql, const QVariantList &binds, qint64 offset,
                                                 const QString &dataState)
{
    follow(dataState);
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const Entry &e) { return e.sql == sql && e.binds == binds; });
    if (entry == m_entries.cend() || entry->end > offset)
        return std::nullopt;
    // A page that ended at row 40 serves offset 50 with 10 rows left to skip.
    return Resume{entry->key, offset - entry->end};
}

void PageKeys::remember(const QString &sql, const QVariantList &binds, qint64 end, const QVariantList &key,
                        const QString &dataState)
{
    follow(dataState);
    // Replacing the read's older entry keeps one per read and moves it to the end, farthest from
    // removeFirst.
    m_entries.removeIf([&](const Entry &e) { return e.sql == sql && e.binds == binds; });
    if (m_entries.size() >= capacity)
        m_entries.removeFirst();
    m_entries.append({sql, binds, end, key});
}

} // namespace Server
