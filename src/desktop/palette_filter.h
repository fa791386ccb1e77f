#pragma once

#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>

#include <optional>

class PaletteModel;

//! The palette's rows for a query, as PaletteSearch picks them: the matching files in path
//! order under their heading, then the matching commands in list order under theirs, or
//! only the "nothing matches" text.
class PaletteFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PaletteFilter(PaletteModel &source, QObject *parent = nullptr);

    void setQuery(const QString &query);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct Found
    {
        QHash<QString, int> files; //!< file id → place in the list
        QSet<QString> commands;    //!< titles
    };
    //! What the query finds among the store's files and the commands, worked out on first
    //! use after either changes.
    const Found &found() const;

    PaletteModel &m_source;
    QString m_query;
    mutable std::optional<Found> m_found;
};
