#pragma once

#include "desktop/explorer/explorer_line.h"
#include "desktop/explorer/keyed_list_model.h"

class ExplorerState;

//! The explorer's lines as a flat list, one row per line. It lines up again with the
//! state on every change of the project's files, versions, facts or load, of the desk's
//! expanded folders or active tab, and of the pane's own state, and tells the view only
//! the rows that went, came or changed.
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

private:
    ExplorerState &m_state;
};

Q_DECLARE_METATYPE(ExplorerLine)
