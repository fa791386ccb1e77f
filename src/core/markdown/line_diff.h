#pragma once

#include <QList>
#include <QString>
#include <QStringList>

//! Two texts compared line by line: runs of unchanged, added and removed lines, the
//! removed lines of a change before its added ones. Lines are equal when their texts are
//! canonically equivalent (compared after NFC).
namespace LineDiff {

enum class Kind { same, added, removed };

struct Run
{
    Kind kind;
    QString text; //!< the run's lines joined with "\n"

    friend bool operator==(const Run &, const Run &) = default;
};

//! Runs of neighbouring lines of one kind merged; runs that are blank once trimmed dropped.
QList<Run> runs(const QString &from, const QString &to);

//! One run per unit, in the order of the minimal edit script, none merged or dropped.
QList<Run> unitRuns(const QStringList &from, const QStringList &to);

} // namespace LineDiff
