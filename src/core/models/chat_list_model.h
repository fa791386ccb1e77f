#pragma once

#include "core/rows/chat_rows.h"
#include "core/project/row_changes.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

#include <optional>

class ProjectModel;

//! The user's chat with the agent as a list, one row per message in the store's order,
//! following the store row by row: a new message inserts its row, a changed one or a
//! new streamed frame of it changes its row, and the row that stops being the last
//! changes with the one that follows it.
class ChatListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        MessageRole = Qt::UserRole + 1, //!< ChatMessage
        LiveRole,                       //!< std::optional<LiveFrame>: the message's latest frame
        IsLastRole,                     //!< bool
        IdRole,                         //!< QString
    };

    explicit ChatListModel(ProjectModel &model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void onChat(const RowChanges &changes);
    void onLive(const QHash<QString, LiveFrame> &live);
    QStringList idsOf(const QList<ChatMessage> &chat) const;
    void lastChanged(int row);
    //! Where each message stands in the store's chat.
    void placeRows();

    ProjectModel &m_model;
    QStringList m_ids;                //!< the rows' message ids, as shown
    QHash<QString, LiveFrame> m_live; //!< the frames as shown
    QHash<QString, int> m_places;
};

Q_DECLARE_METATYPE(ChatMessage)
Q_DECLARE_METATYPE(std::optional<LiveFrame>)
