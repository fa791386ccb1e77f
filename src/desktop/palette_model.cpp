/*
 * Holds one flat list that mirrors the store's files and a fixed set of commands: files heading,
 * files, commands heading, commands, empty text. reload() builds it whole, while apply() turns the
 * store's change signal into row inserts, removals and updates, so that attached views and proxies
 * can keep their place. Both rely on the file rows lying between row 0 and commandsHeading(), and
 * on fileRow() building each of them, which makes an old and a new row comparable.
 */
#include "desktop/palette_model.h"

#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "views/project/file_icon.h"
#include "views/theme/tokens.h"

#include <QSet>

#include <algorithm>

using Color::Token;

PaletteModel::PaletteModel(ProjectModel &store, QList<PaletteCommand> commands, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_commands(std::move(commands))
{
    connect(&store, &ProjectModel::filesChanged, this, &PaletteModel::apply);
    reload();
}

int PaletteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PaletteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case KindRole:
        return QVariant::fromValue(row.kind);
    case SectionRole:
        return QVariant::fromValue(row.section);
    // What a row lacks comes back as an invalid QVariant. The tint has no empty value of its own,
    // so it goes by whether there is a symbol.
    case SymbolRole:
        return row.symbol.isEmpty() ? QVariant() : row.symbol;
    case TintRole:
        return row.symbol.isEmpty() ? QVariant() : row.tint;
    case DetailRole:
        return row.detail.isEmpty() ? QVariant() : row.detail;
    case FileIdRole:
        return row.fileId.isEmpty() ? QVariant() : row.fileId;
    case CommandRole:
        return row.command < 0 ? QVariant() : row.command;
    default:
        return {};
    }
}

const QHash<QString, FileRow> &PaletteModel::files() const
{
    return m_store.files();
}

Qt::ItemFlags PaletteModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Headings and the empty text are neither enabled nor selectable, so a view does not select
    // them.
    const Kind kind = m_rows.at(index.row()).kind;
    return kind == Kind::file || kind == Kind::command ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                                                       : Qt::ItemNeverHasChildren;
}

// The path is worked out from the store's current files, so a row depends on the folders above its
// file as well as on the file. That is why apply() rebuilds the rows when a folder changes.
PaletteModel::Row PaletteModel::fileRow(const FileRow &file) const
{
    return {Kind::file, Section::files, file.name, FileIcon::symbol(&file),
            int(file.kind == QLatin1String("markdown") ? Token::stBlue : Token::muted),
            Tree::path(m_store.files(), file.id).join(QLatin1Char('/')), file.id};
}

// Searched for at each call, since every file row added or removed shifts it: with three files it
// is row 4. It is found even with no commands, because reload() adds the heading regardless and
// apply() changes only rows in front of it.
int PaletteModel::commandsHeading() const
{
    const auto heading = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                      [](const Row &row) { return row.section == Section::commands; });
    return int(std::distance(m_rows.cbegin(), heading));
}

// Reads the store as already changed while m_rows still has the old files, and closes the gap in
// three steps: in, out, changed. Each step asks for commandsHeading() again because the one before
// may have moved it.
void PaletteModel::apply(const RowChanges &changes)
{
    if (changes.reset) {
        beginResetModel();
        reload();
        endResetModel();
        return;
    }
    const ProjectModel::Files &files = m_store.files();
    // Null both for an id the store no longer has and for a folder, as neither may have a row.
    const auto fileOf = [&](const QString &id) -> const FileRow * {
        const auto found = files.constFind(id);
        return found == files.cend() || found->isFolder() ? nullptr : &*found;
    };

    // In: the new files, at the end of their group.
    QSet<QString> held;
    const int end = commandsHeading();
    for (int row = 1; row < end; ++row)
        held.insert(m_rows.at(row).fileId);
    QList<Row> added;
    bool foldersChanged = false;
    for (const QString &id : changes.inserted + changes.updated) {
        if (const FileRow *file = fileOf(id)) {
            // An updated file normally has its row already and is handled in the last step. One
            // without a row, such as an id that was a folder before, gets it here.
            if (!held.contains(id))
                added.append(fileRow(*file));
        } else if (files.contains(id)) {
            foldersChanged = true;
        }
    }
    if (!added.isEmpty()) {
        beginInsertRows({}, end, end + int(added.size()) - 1);
        for (qsizetype i = 0; i < added.size(); ++i)
            m_rows.insert(end + i, added.at(i));
        endInsertRows();
    }

    // Out: the files gone, after the new ones came, so that a view whose current row goes
    // sees the rows as they end up. Ids left without a row were folders.
    QSet<QString> out;
    for (const QString &id : changes.removed + changes.updated) {
        if (!fileOf(id))
            out.insert(id);
    }
    qsizetype rowsOut = 0;
    // Runs backwards so that a removal leaves the row numbers still to be visited unchanged.
    // Neighbours go in one step: with rows 2, 3 and 5 out, it removes 5 to 5, then 2 to 3, and
    // goes on at row 1. Row 0, the heading, is not visited.
    for (int last = commandsHeading() - 1; last > 0; --last) {
        if (!out.contains(m_rows.at(last).fileId))
            continue;
        int first = last;
        while (first > 1 && out.contains(m_rows.at(first - 1).fileId))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        rowsOut += last - first + 1;
        last = first;
    }
    // A folder changed or gone may change the paths of every file below it.
    foldersChanged = foldersChanged || rowsOut < out.size();

    // Changed: the files updated, and every path when a folder changed.
    const QSet<QString> updated(changes.updated.cbegin(), changes.updated.cend());
    const int filesEnd = commandsHeading();
    for (int row = 1; row < filesEnd; ++row) {
        Row &shown = m_rows[row];
        if (!foldersChanged && !updated.contains(shown.fileId))
            continue;
        // Rows whose file is gone have been removed by now, so the lookup finds the file.
        // Comparing all fields first avoids a dataChanged for a row that looks the same, which
        // would make PaletteFilter search again.
        const Row now = fileRow(files.value(shown.fileId));
        if (now == shown)
            continue;
        shown = now;
        Q_EMIT dataChanged(index(row), index(row));
    }
}

// Signals nothing itself: apply() wraps it in a model reset, and in the constructor nobody is
// connected yet.
void PaletteModel::reload()
{
    m_rows.clear();
    m_rows.append({Kind::heading, Section::files, tr("Files")});
    for (const FileRow &file : m_store.files()) {
        if (!file.isFolder())
            m_rows.append(fileRow(file));
    }
    m_rows.append({Kind::heading, Section::commands, tr("Go to")});
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const PaletteCommand &command = m_commands.at(i);
        m_rows.append({Kind::command, Section::commands, command.title, command.symbol, int(Token::muted), {}, {}, int(i)});
    }
    m_rows.append({Kind::nothing, Section::nothing, tr("Nothing matches.")});
}
