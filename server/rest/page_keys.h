#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace Server {

//! Where recent pages of reads ended: the sort key of a page's last row, so that the next
//! page seeks past it through an index instead of stepping over every earlier row again.
//! An entry serves only the same statement with the same binds, and only while the data
//! is as it was when the page was read.
class PageKeys
{
public:
    struct Resume {
        QVariantList key; //!< the sort key of the last row read
        qint64 skip = 0;  //!< rows still to skip after that row
    };

    //! Where the read \a sql with \a binds (its paging left out) continues at \a offset, when
    //! a recent page of it ended at or before \a offset and \a dataState is still the same.
    std::optional<Resume> resume(const QString &sql, const QVariantList &binds, qint64 offset,
                                 const QString &dataState);
    //! Remembers that the first \a end rows of the read end with the sort key \a key.
    void remember(const QString &sql, const QVariantList &binds, qint64 end, const QVariantList &key,
                  const QString &dataState);

private:
    struct Entry {
        QString sql;
        QVariantList binds;
        qint64 end = 0;
        QVariantList key;
    };
    void follow(const QString &dataState);

    QList<Entry> m_entries; // the most recent last
    QString m_dataState;
};

} // namespace Server
