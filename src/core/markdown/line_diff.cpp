/*
 * Turns the marks of an edit script into a readable sequence of removed, added and unchanged
 * texts. walk() does this for both entry points, which differ in what they do with each pushed
 * unit: runs() merges lines, unitRuns() keeps units apart.
 */
#include "core/markdown/line_diff.h"

#include "core/markdown/edit_script.h"

#include <QHash>

#include <functional>

namespace {

//! Each unit's id, equal for canonically equivalent texts.
QList<int> ids(const QStringList &units, QHash<QString, int> &known)
{
    // Both sides must share one table, or equal texts would get different ids. The next id is the
    // table's size, so "a", "b", "a" gives 0, 1, 0.
    QList<int> result;
    result.reserve(units.size());
    for (const QString &unit : units) {
        const QString key = unit.normalized(QString::NormalizationForm_C);
        auto found = known.constFind(key);
        if (found == known.cend())
            found = known.insert(key, int(known.size()));
        result.append(found.value());
    }
    return result;
}

//! Walks the script: removed units first, then inserted ones, then one unchanged unit.
void walk(const QStringList &from, const QStringList &to, const std::function<void(LineDiff::Kind, const QString &)> &push)
{
    QHash<QString, int> known;
    const QList<int> fromIds = ids(from, known);
    const QList<int> toIds = ids(to, known);
    const EditScript::Marks marks = EditScript::between(fromIds, toIds);
    qsizetype p = 0;
    qsizetype q = 0;
    for (;;) {
        // This check runs again after each added unit, and the bounds tests let either side end
        // first.
        while (p < from.size() && marks.removed.at(p))
            push(LineDiff::Kind::removed, from.at(p++));
        if (p >= from.size() && q >= to.size())
            return;
        if (q < to.size() && marks.inserted.at(q)) {
            push(LineDiff::Kind::added, to.at(q++));
            continue;
        }
        // The new side's text is shown, which can be encoded differently from its canonically
        // equivalent old one.
        if (q < to.size())
            push(LineDiff::Kind::same, to.at(q));
        ++p;
        ++q;
    }
}

} // namespace

QList<LineDiff::Run> LineDiff::runs(const QString &from, const QString &to)
{
    QList<Run> merged;
    walk(from.split(QLatin1Char('\n')), to.split(QLatin1Char('\n')), [&](Kind kind, const QString &line) {
        if (!merged.isEmpty() && merged.last().kind == kind)
            merged.last().text += QLatin1Char('\n') + line;
        else
            merged.append({kind, line});
    });
    // Dropping comes after merging, so a blank line inside a longer run survives while a run of
    // blank lines alone goes.
    merged.removeIf([](const Run &run) { return run.text.trimmed().isEmpty(); });
    return merged;
}

QList<LineDiff::Run> LineDiff::unitRuns(const QStringList &from, const QStringList &to)
{
    QList<Run> result;
    walk(from, to, [&](Kind kind, const QString &unit) { result.append({kind, unit}); });
    return result;
}
