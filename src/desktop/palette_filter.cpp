/*
 * Narrows and orders PaletteModel's rows for the current query. found() runs the search once and
 * keeps the matching file ids and command titles; filterAcceptsRow() and lessThan() look rows up
 * there instead of searching again per row. The kept result must therefore be dropped before the
 * proxy looks at rows again, both for a new query and for a change in the source.
 */
#include "desktop/palette_filter.h"

#include "desktop/palette_command.h"
#include "desktop/palette_model.h"

using MatchKind = PaletteModel::Kind;
using Section = PaletteModel::Section;

PaletteFilter::PaletteFilter(PaletteModel &source, QObject *parent) : QSortFilterProxyModel(parent), m_source(source)
{
    // Connected before this proxy's own handlers, so the search is redone against the new files.
    const auto forget = [this] { m_found.reset(); };
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(&source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(&source, &QAbstractItemModel::dataChanged, this, forget);
    setSourceModel(&source);
    // Gives the proxy a sort column, without which it would keep the source's order and not ask
    // lessThan(). New files, which the source appends, are then placed by path.
    sort(0);
    // The search keeps the first few files by path, and shows a heading only over rows: one
    // file in or out may take another in or out, or a heading, which the proxy would not
    // look at again by itself.
    connect(&source, &QAbstractItemModel::rowsInserted, this, &PaletteFilter::invalidateFilter);
    connect(&source, &QAbstractItemModel::rowsRemoved, this, &PaletteFilter::invalidateFilter);
    connect(&source, &QAbstractItemModel::dataChanged, this, &PaletteFilter::invalidateFilter);
}

void PaletteFilter::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    m_found.reset();
    // Filtering again is enough here. A file's place number differs from query to query, but two
    // files with different paths keep their order, so the rows that stay are still sorted.
    invalidateFilter();
}

const PaletteFilter::Found &PaletteFilter::found() const
{
    if (!m_found) {
        Found found;
        const QList<FileRow> files = PaletteSearch::results(m_source.files(), m_query);
        for (qsizetype i = 0; i < files.size(); ++i)
            found.files.insert(files.at(i).id, int(i));
        for (const PaletteCommand &command : PaletteSearch::matching(m_source.commands(), m_query))
            found.commands.insert(command.title);
        m_found = std::move(found);
    }
    return *m_found;
}

bool PaletteFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = m_source.index(sourceRow, 0, sourceParent);
    const Found &found = this->found();
    switch (index.data(PaletteModel::KindRole).value<MatchKind>()) {
    case MatchKind::heading:
        return index.data(PaletteModel::SectionRole).value<Section>() == Section::files ? !found.files.isEmpty()
                                                                                         : !found.commands.isEmpty();
    case MatchKind::file:
        return found.files.contains(index.data(PaletteModel::FileIdRole).toString());
    case MatchKind::command:
        // Titles stand for commands here, so two commands with the same title would be kept or
        // dropped together.
        return found.commands.contains(index.data().toString());
    case MatchKind::nothing:
        return found.files.isEmpty() && found.commands.isEmpty();
    }
    return false;
}

bool PaletteFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Compares by section, then heading before the rest (false sorts before true), then place. The
    // files heading gives (0, false, 0) and the second file found (0, true, 1). Commands use their
    // source row, which keeps their list order.
    const auto key = [this](const QModelIndex &index) {
        const MatchKind kind = index.data(PaletteModel::KindRole).value<MatchKind>();
        const int place = kind == MatchKind::file ? found().files.value(index.data(PaletteModel::FileIdRole).toString())
                                             : index.row();
        return std::tuple(int(index.data(PaletteModel::SectionRole).value<Section>()), kind != MatchKind::heading, place);
    };
    return key(left) < key(right);
}
