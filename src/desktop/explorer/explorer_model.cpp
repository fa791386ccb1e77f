/*
 * Keeps a Qt list model in step with the lines that ExplorerState works out. Most signals lead to
 * refresh(), which fetches the whole list again and passes it to replaceRows(). marksChanged takes
 * the shorter way through refreshMarks(), which touches only the rows of the nodes named.
 */
#include "desktop/explorer/explorer_model.h"

#include "core/project/project_model.h"
#include "desktop/desk_state.h"
#include "desktop/explorer/explorer_state.h"

ExplorerModel::ExplorerModel(ExplorerState &state, QObject *parent)
    : KeyedListModel<ExplorerLine>(parent), m_state(state)
{
    replaceRows(state.lines());
    ProjectModel &model = state.model();
    const auto refresh = [this] { this->refresh(); };
    connect(&model, &ProjectModel::filesChanged, this, refresh);
    connect(&model, &ProjectModel::factsChanged, this, refresh);
    connect(&model, &ProjectModel::loadedChanged, this, refresh);
    connect(&state.desk(), &DeskState::expandedChanged, this, refresh);
    connect(&state.desk(), &DeskState::activeChanged, this, refresh);
    connect(&state, &ExplorerState::changed, this, refresh);
    connect(&state, &ExplorerState::marksChanged, this, &ExplorerModel::refreshMarks);
}

QVariant ExplorerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ExplorerLine &line = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::ToolTipRole:
        return line.mark ? QVariant(line.mark->help) : QVariant();
    case LineRole:
        return QVariant::fromValue(line);
    case KeyRole:
        return line.key;
    default:
        return {};
    }
}

void ExplorerModel::refresh()
{
    replaceRows(m_state.lines());
}

void ExplorerModel::refreshMarks(const QStringList &ids)
{
    QSet<QString> keys;
    for (const QString &id : ids)
        keys.insert(ExplorerLine::nodeKey(id));
    QHash<int, ExplorerLine> changed;
    // Keys are unique, so the search can stop once every key has its row. Nodes inside collapsed
    // folders have no row; then the loop runs to the end.
    for (int row = 0; row < rowCount() && changed.size() < keys.size(); ++row) {
        if (!keys.contains(line(row).key))
            continue;
        // Works on a copy: the held rows change only through changeRows().
        ExplorerLine marked = line(row);
        m_state.markLine(marked);
        changed.insert(row, marked);
    }
    changeRows(changed);
}
