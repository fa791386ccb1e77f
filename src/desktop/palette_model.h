#pragma once

#include "desktop/palette_command.h"

#include <QAbstractListModel>

class ProjectModel;
struct FileRow;
struct RowChanges;

//! Everything the palette can show, unfiltered: a "Files" heading and the project's files
//! (never folders), a "Go to" heading and the commands, and the text shown when nothing
//! matches. PaletteFilter picks and orders the rows for a query. A change to the store's
//! files inserts, updates and removes the rows of the files it names (a renamed or moved
//! folder updates the paths below it); new files go to the end of their group.
class PaletteModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { heading, file, command, nothing };
    //! Where a row's group stands in the list.
    enum class Section { files, commands, nothing };
    enum Role {
        KindRole = Qt::UserRole + 1,
        SectionRole,
        SymbolRole,
        TintRole,    //!< the symbol's colour token, as an int
        DetailRole,  //!< a file's path
        FileIdRole,
        CommandRole, //!< the command's place in commands()
    };

    PaletteModel(ProjectModel &store, QList<PaletteCommand> commands, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    //! The store's files, folders included.
    const QHash<QString, FileRow> &files() const;
    const QList<PaletteCommand> &commands() const { return m_commands; }

private:
    struct Row
    {
        Kind kind;
        Section section;
        QString title;
        QString symbol = {};
        int tint = 0;
        QString detail = {};
        QString fileId = {};
        int command = -1;

        friend bool operator==(const Row &, const Row &) = default;
    };

    void reload();
    void apply(const RowChanges &changes);
    Row fileRow(const FileRow &file) const;
    //! The row of the "Go to" heading, just past the last file.
    int commandsHeading() const;

    const ProjectModel &m_store;
    const QList<PaletteCommand> m_commands;
    QList<Row> m_rows;
};
