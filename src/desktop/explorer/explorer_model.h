#pragma once

#include "core/models/keyed_list_model.h"
#include "desktop/explorer/explorer_line.h"

class ExplorerState;

//! The explorer's lines as a flat list, one row per line. It lines up again with the
//! state on every change of the project's files, facts or load, of the desk's
//! expanded folders or active tab, and of the pane's own state, and tells the view only
//! the rows that went, came or changed. A change of versions that changes only marks
//! changes only the lines of those nodes.
class ExplorerModel : public KeyedListModel<ExplorerLine>
{
    Q_OBJECT

public:
    enum Roles { LineRole = Qt::UserRole + 1, KeyRole };

    explicit ExplorerModel(ExplorerState &state, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const ExplorerLine &line(int row) const { return rows().at(row); }

    //! Takes the state's lines now.
    void refresh();
    //! Marks again the lines of the nodes \a ids, where they are listed.
    void refreshMarks(const QStringList &ids);

private:
    ExplorerState &m_state;
};

Q_DECLARE_METATYPE(ExplorerLine)
