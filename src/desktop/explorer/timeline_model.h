#pragma once

#include "core/models/keyed_list_model.h"
#include "core/rows/file_rows.h"

#include <QList>
#include <QString>

#include <optional>

class DeskState;

//! One version in the timeline.
struct TimelineRow
{
    enum class Mark { draft, approved, other };

    QString key;
    qint64 v = 0;
    Mark mark = Mark::other;
    QString label; //!< "v3" or "v3 draft"
    QString note;
    QString day;   //!< "Today", "Yesterday", a short label or the stored text
    QString help;  //!< "note · author"
    bool shown = false;

    friend bool operator==(const TimelineRow &, const TimelineRow &) = default;
};

//! The versions of the active tab's file, newest first, with the version the editor
//! shows marked; a click shows another. Follows the model's versions and files and the
//! desk's active tab and shown versions.
class TimelineModel : public KeyedListModel<TimelineRow>
{
    Q_OBJECT

public:
    enum Roles { RowRole = Qt::UserRole + 1 };

    explicit TimelineModel(DeskState &desk, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    //! The rows of \a versions (ascending), with \a shown the desk's entry for the file
    //! (none: the latest shows) and \a today the day "Today" stands for; \a unsaved: the
    //! latest is waiting to be sent, and says so.
    static QList<TimelineRow> rowsOf(const QList<Version> &versions, std::optional<qint64> shown,
                                     const QString &today, bool unsaved = false);

    //! The file shown, or none when the timeline has nothing to show.
    std::optional<QString> fileId() const { return m_fileId; }
    //! The name of that file; empty when the model holds no row for it.
    QString fileName() const;
    //! Shows the version of \a row in the editor.
    void choose(int row);

    void refresh();

Q_SIGNALS:
    //! The rows or the file were lined up again.
    void refreshed();

private:
    DeskState &m_desk;
    std::optional<QString> m_fileId;
};

Q_DECLARE_METATYPE(TimelineRow)
