#pragma once

#include "core/rows/planning_rows.h"

#include <QAbstractListModel>

#include <functional>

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
    //! Whether \a a stands before \a b in a column.
    using Before = std::function<bool(const StoryRow &a, const StoryRow &b)>;
    //! Puts \a card in the place \a before gives it, in place of its story's card:
    //! a changed row where it may stay, else a row moved out and in.
    void put(const BoardCardData &card, const Before &before);
    //! Takes out the card of the story \a id, when there is one.
    void remove(const QString &id);
    //! The row of the story \a id's card; -1 when there is none.
    qsizetype rowOf(const QString &id) const;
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
