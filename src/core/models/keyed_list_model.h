#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>

//! A flat list model of rows that each carry a `key` unique in the list and compare with
//! ==. replaceRows() lines it up with a new list and tells the views the narrowest change:
//! rows removed and inserted in runs (the longest rising run of kept rows stays put, so a
//! row that changed places goes out and comes back in) and dataChanged for kept rows that
//! look different.
template<typename Row>
class KeyedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    const QList<Row> &rows() const { return m_rows; }
    //! The row of the line with \a key, or -1.
    int rowOf(const QString &key) const
    {
        for (int row = 0; row < m_rows.size(); ++row)
            if (m_rows.at(row).key == key)
                return row;
        return -1;
    }

protected:
    void replaceRows(const QList<Row> &next)
    {
        if (m_rows.isEmpty()) {
            // Nothing to line up with: the rows come in as one run.
            if (!next.isEmpty()) {
                beginInsertRows({}, 0, int(next.size()) - 1);
                m_rows = next;
                endInsertRows();
            }
            return;
        }
        QHash<QString, int> nextRows;
        nextRows.reserve(next.size());
        for (int row = 0; row < next.size(); ++row)
            nextRows.insert(next.at(row).key, row);
        QList<int> positions;
        positions.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            positions.append(nextRows.value(row.key, -1));
        const QList<bool> kept = longestRising(positions);

        for (int row = int(m_rows.size()) - 1; row >= 0;) {
            if (kept.at(row)) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !kept.at(first - 1))
                --first;
            beginRemoveRows({}, first, row);
            m_rows.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }

        QSet<QString> keptKeys;
        for (const Row &row : std::as_const(m_rows))
            keptKeys.insert(row.key);
        for (int row = 0; row < next.size();) {
            if (keptKeys.contains(next.at(row).key)) {
                ++row;
                continue;
            }
            int last = row;
            while (last + 1 < next.size() && !keptKeys.contains(next.at(last + 1).key))
                ++last;
            beginInsertRows({}, row, last);
            m_rows.insert(row, last - row + 1, Row());
            std::copy(next.cbegin() + row, next.cbegin() + last + 1, m_rows.begin() + row);
            endInsertRows();
            row = last + 1;
        }

        for (int row = 0; row < next.size();) {
            if (m_rows.at(row) == next.at(row)) {
                ++row;
                continue;
            }
            int last = row;
            while (last + 1 < next.size() && !(m_rows.at(last + 1) == next.at(last + 1)))
                ++last;
            std::copy(next.cbegin() + row, next.cbegin() + last + 1, m_rows.begin() + row);
            Q_EMIT dataChanged(index(row), index(last));
            row = last + 1;
        }
    }

    //! Puts new values in rows by their position, keys unchanged, and tells the views of
    //! the rows that look different, in runs.
    void changeRows(const QHash<int, Row> &changes)
    {
        QList<int> rows;
        for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
            Row &row = m_rows[change.key()];
            if (row == change.value())
                continue;
            row = change.value();
            rows.append(change.key());
        }
        std::sort(rows.begin(), rows.end());
        for (qsizetype first = 0; first < rows.size();) {
            qsizetype last = first;
            while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
                ++last;
            Q_EMIT dataChanged(index(rows.at(first)), index(rows.at(last)));
            first = last + 1;
        }
    }

private:
    //! Which of \a positions to keep: a longest rising run; -1 is never kept.
    static QList<bool> longestRising(const QList<int> &positions)
    {
        QList<int> tails; // index into positions of the smallest tail of each length
        QList<int> before(positions.size(), -1);
        for (int i = 0; i < positions.size(); ++i) {
            if (positions.at(i) < 0)
                continue;
            const auto at = std::lower_bound(tails.begin(), tails.end(), positions.at(i),
                                             [&positions](int index, int value) { return positions.at(index) < value; });
            if (at != tails.begin())
                before[i] = *(at - 1);
            if (at == tails.end())
                tails.append(i);
            else
                *at = i;
        }
        QList<bool> kept(positions.size(), false);
        for (int i = tails.isEmpty() ? -1 : tails.constLast(); i >= 0; i = before.at(i))
            kept[i] = true;
        return kept;
    }

    QList<Row> m_rows;
};
