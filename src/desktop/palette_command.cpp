/*
 * Answers a palette query by plain substring search, over file paths in one function and over
 * command words in the other. Both clean the query up in the same way first, so case and outer
 * blanks make no difference. The file search builds and filters the paths, sorts them, and cuts
 * the list last, because a hash has no order of its own to cut by.
 */
#include "desktop/palette_command.h"

#include "core/project/tree.h"

#include <algorithm>

namespace PaletteSearch {

// Strips the ends and keeps inner blanks: "\t Read Me " gives "read me". A query of blanks alone
// ends with from == to and so comes out empty.
QString normalised(const QString &query)
{
    QString q = query.toLower();
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = q.size();
    while (from < to && blank(q.at(from)))
        ++from;
    while (to > from && blank(q.at(to - 1)))
        --to;
    return q.mid(from, to - from);
}

QList<FileRow> results(const QHash<QString, FileRow> &files, const QString &query)
{
    const QString q = normalised(query);
    struct Found
    {
        QString path;
        FileRow row;
    };
    QList<Found> found;
    for (const FileRow &row : files) {
        if (row.isFolder())
            continue;
        QString path = Tree::path(files, row.id).join(QLatin1Char('/'));
        if (!q.isEmpty() && !path.toLower().contains(q))
            continue;
        found.append({std::move(path), row});
    }
    // Composed form serves the comparison alone, so an accented letter sorts the same whether
    // stored as one character or as letter plus mark.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.path.normalized(QString::NormalizationForm_C) < b.path.normalized(QString::NormalizationForm_C);
    });
    const qsizetype limit = q.isEmpty() ? 6 : 10;
    QList<FileRow> rows;
    for (qsizetype i = 0; i < found.size() && i < limit; ++i)
        rows.append(found.at(i).row);
    return rows;
}

QList<PaletteCommand> matching(const QList<PaletteCommand> &commands, const QString &query)
{
    const QString q = normalised(query);
    if (q.isEmpty())
        return commands;
    QList<PaletteCommand> kept;
    for (const PaletteCommand &command : commands) {
        if ((command.title + QLatin1Char(' ') + command.keywords).toLower().contains(q))
            kept.append(command);
    }
    return kept;
}

} // namespace PaletteSearch
