#include "desktop/palette_model.h"

#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "views/project/file_icon.h"
#include "views/theme/tokens.h"

using Color::Token;

PaletteModel::PaletteModel(ProjectModel &store, QList<PaletteCommand> commands, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_commands(std::move(commands))
{
    connect(&store, &ProjectModel::filesChanged, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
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
    const Kind kind = m_rows.at(index.row()).kind;
    return kind == Kind::file || kind == Kind::command ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                                                       : Qt::ItemNeverHasChildren;
}

void PaletteModel::reload()
{
    m_rows.clear();
    const ProjectModel::Files &files = m_store.files();
    m_rows.append({Kind::heading, Section::files, tr("Files")});
    for (const FileRow &file : files) {
        if (file.isFolder())
            continue;
        m_rows.append({Kind::file, Section::files, file.name, FileIcon::symbol(&file),
                       int(file.kind == QLatin1String("markdown") ? Token::stBlue : Token::muted),
                       Tree::path(files, file.id).join(QLatin1Char('/')), file.id});
    }
    m_rows.append({Kind::heading, Section::commands, tr("Go to")});
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const PaletteCommand &command = m_commands.at(i);
        m_rows.append({Kind::command, Section::commands, command.title, command.symbol, int(Token::muted), {}, {}, int(i)});
    }
    m_rows.append({Kind::nothing, Section::nothing, tr("Nothing matches.")});
}
