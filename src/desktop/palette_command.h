#pragma once

#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

//! One command of the desk's palette. Its title is its identity in the list.
struct PaletteCommand
{
    QString title;
    QString symbol;
    QString keywords; //!< lower-case words, searched, never shown
    std::function<void()> run;
};

//! How the palette finds files and commands for a query. Pure.
namespace PaletteSearch {

//! The query lower-cased, without surrounding spaces and tabs.
QString normalised(const QString &query);

//! The files (never folders) whose lower-cased path contains the query, by path in
//! plain text order; at most 10, or the first 6 for an empty query.
QList<FileRow> results(const QHash<QString, FileRow> &files, const QString &query);

//! The commands whose title and keywords, lower-cased, contain the query; all of them
//! for an empty query. List order is kept.
QList<PaletteCommand> matching(const QList<PaletteCommand> &commands, const QString &query);

} // namespace PaletteSearch
