/*
 * Supplies what the designer's home needs from three sources: the model's file tree, the text of a
 * markdown document and the hosted project row. The file, heading and day helpers run at once on
 * what they are given. designCrState() is a coroutine that waits for a remote query and answers
 * with a fallback word instead of passing on a standard exception.
 */
#include "core/homes/design_rules.h"

#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "platform/hosted/client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace Homes {

QStringList designFileIds(ProjectModel &model)
{
    const QLatin1StringView ux("ux");
    QStringList ids;
    for (const FileRow &file : model.files()) {
        if (!file.isFolder() && (file.id == ux || Tree::isInside(model.files(), file.id, designFolderId)))
            ids.append(file.id);
    }
    // Sorting makes the result independent of the order in which the model lists its files.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList designHeadings(const QString &markdown)
{
    static const QRegularExpression prefix(QStringLiteral(R"(^##\s*)"));
    static const QRegularExpression number(QStringLiteral(R"(^\d+\.\s*)"));
    QStringList titles;
    for (const QString &line : markdown.split(u'\n')) {
        // The size test must come before at(2). Requiring whitespace there also rejects "###" and
        // deeper headings.
        if (!line.startsWith(QLatin1String("##")) || line.size() < 3 || !line.at(2).isSpace())
            continue;
        QString title = line;
        title.remove(prefix);
        // Runs after the marker is gone, because the number pattern is tied to the start: "## 2.
        // Flows" becomes "2. Flows", then "Flows".
        title.remove(number);
        titles.append(title);
    }
    return titles;
}

QString designDay(const QString &day, const QString &today)
{
    if (day == today)
        return QStringLiteral("Today");
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QList<int> numbers;
    for (const QStringView piece : QStringView(day).split(u'-', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = piece.toInt(&ok);
        if (ok)
            numbers.append(value);
    }
    // "2025-03-05" yields 2025, 3 and 5, hence "Mar 5". The month is checked before it indexes the
    // table, and a text without exactly three numbers is returned as it came.
    if (numbers.size() != 3 || numbers[1] < 1 || numbers[1] > 12)
        return day;
    return QStringLiteral("%1 %2").arg(QLatin1String(months[numbers[1] - 1])).arg(numbers[2]);
}

// The project id is taken by value so the coroutine owns it across the wait. The client is held by
// reference and must outlive the task.
QCoro::Task<QString> designCrState(Hosted::Client &client, QString projectId)
{
    const QString fallback = QStringLiteral("approved_now");
    QJsonArray rows;
    try {
        rows = co_await client.execute(
            Hosted::Query(QStringLiteral("projects")).select(QStringLiteral("state")).eq(QStringLiteral("id"), projectId));
    } catch (const std::exception &) {
        co_return fallback;
    }
    // No row, no state object or no such key ends in a value that is not a string, so one
    // isString() test covers them.
    const QJsonValue word = rows.isEmpty() ? QJsonValue() : rows.first()[QLatin1String("state")][QLatin1String("crState")];
    co_return word.isString() ? word.toString() : fallback;
}

} // namespace Homes
