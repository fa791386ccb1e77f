#pragma once

#include "core/rows/planning_rows.h"

#include <QAbstractListModel>

//! What one board card shows.
struct BoardCardData
{
    StoryRow story;
    QString epic;  //!< the epic's title; empty when unknown
    QString owner; //!< the first word of the owner's name; empty without owner

    friend bool operator==(const BoardCardData &, const BoardCardData &) = default;
};

//! The cards of one board column, in order. A new list is told to views as the
//! narrowest change: rows gone, rows new, rows changed.
class BoardColumnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCards(const QList<BoardCardData> &cards);
    const QList<BoardCardData> &cards() const { return m_cards; }
    const BoardCardData &card(int row) const { return m_cards.at(row); }
    qint64 points() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    //! A dragged card: "vantoly-story:<file id>" as text.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    void removeGone(const QList<BoardCardData> &cards);
    bool sameOrder(const QList<BoardCardData> &cards) const;

    QList<BoardCardData> m_cards;
};
