/*
 * Builds the timeline's rows from the versions of the active file and rebuilds them whenever the
 * project, the outbox or the desk reports a change. Each rebuild settles the file first, then
 * replaces the rows through rowsOf, then emits refreshed. Choosing a row only writes to the desk;
 * the new highlight arrives through the desk's shownChanged signal and another rebuild.
 */
#include "desktop/explorer/timeline_model.h"

#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "core/text/days.h"
#include "desktop/desk_state.h"

TimelineModel::TimelineModel(DeskState &desk, QObject *parent) : KeyedListModel<TimelineRow>(parent), m_desk(desk)
{
    refresh();
    const auto refresh = [this] { this->refresh(); };
    connect(&desk.model(), &ProjectModel::versionsChanged, this, refresh);
    connect(&desk.model(), &ProjectModel::filesChanged, this, refresh);
    connect(&ProjectEdits::of(desk.model()).outbox(), &Outbox::pendingChanged, this, refresh);
    connect(&desk, &DeskState::activeChanged, this, refresh);
    connect(&desk, &DeskState::shownChanged, this, refresh);
}

QList<TimelineRow> TimelineModel::rowsOf(const QList<Version> &versions, std::optional<qint64> shown,
                                         const QString &today, bool unsaved)
{
    QList<TimelineRow> rows;
    if (versions.isEmpty())
        return rows;
    // Without an entry for the file, the last version counts as shown, since the input is
    // ascending.
    const qint64 showing = shown.value_or(versions.constLast().v);
    std::optional<qint64> approved;
    // Finds the newest version that is no draft; only that one gets the approved mark. For v1, v2
    // and a draft v3, the rows are v3 draft, v2 approved, v1 other.
    for (auto v = versions.crbegin(); v != versions.crend() && !approved; ++v)
        if (!v->isDraft())
            approved = v->v;
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        TimelineRow row;
        row.key = QString::number(v->v);
        row.v = v->v;
        row.mark = v->isDraft() ? TimelineRow::Mark::draft
                   : approved == v->v ? TimelineRow::Mark::approved
                                      : TimelineRow::Mark::other;
        row.label = v->isDraft() ? tr("v%1 draft").arg(v->v) : tr("v%1").arg(v->v);
        // Replaces the label of the newest version only, and does so for a draft as well.
        if (unsaved && v == versions.crbegin())
            row.label = tr("v%1 \u00b7 not saved yet").arg(v->v);
        row.note = v->note;
        row.day = Days::relative(v->date, today);
        row.help = v->note + QStringLiteral(" \u00B7 ") + v->author;
        row.shown = v->v == showing;
        rows.append(row);
    }
    return rows;
}

QVariant TimelineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TimelineRow &row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.label;
    case Qt::ToolTipRole:
        return row.help;
    case RowRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

QString TimelineModel::fileName() const
{
    return m_fileId ? m_desk.model().files().value(*m_fileId).name : QString();
}

void TimelineModel::choose(int row)
{
    // A row outside the list, or a click when there is no file, changes nothing.
    if (m_fileId && row >= 0 && row < rowCount())
        m_desk.setShown(*m_fileId, rows().at(row).v);
}

void TimelineModel::refresh()
{
    const ProjectPick &active = m_desk.active();
    const ProjectModel::Versions &all = m_desk.model().versions();
    // A file that has no versions counts as no file, and the rows are emptied.
    const bool file = active.kind() == ProjectPick::Kind::file && !all.value(active.text()).isEmpty();
    // Set before the rows are replaced, so that whoever reacts to the row changes already reads
    // the new file.
    m_fileId = file ? std::optional<QString>(active.text()) : std::nullopt;
    if (!m_fileId) {
        replaceRows({});
        Q_EMIT refreshed();
        return;
    }
    // A missing entry is passed on as nullopt, which rowsOf reads as the latest version.
    const auto shown = m_desk.shown().constFind(*m_fileId);
    replaceRows(rowsOf(all.value(*m_fileId),
                       shown == m_desk.shown().cend() ? std::nullopt : std::optional<qint64>(*shown), Days::today(),
                       ProjectEdits::of(m_desk.model()).outbox().pendingDocument(*m_fileId)));
    Q_EMIT refreshed();
}
