/*
 * Keeps a menu of the project's releases in step with the model. Both setRelease() and the model's
 * signals lead to refresh(), which rebuilds title and choices; picking one only emits
 * releaseChosen and leaves the stored value alone.
 */
#include "views/stories/release_menu.h"

#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "views/stories/story_styles.h"

#include <QMenu>

ReleaseMenu::ReleaseMenu(const StoryFieldStyle &style, ProjectModel &model, QWidget *parent)
    : SmallMenu(style, parent)
    , m_model(model)
{
    connect(&m_model, &ProjectModel::filesChanged, this, &ReleaseMenu::refresh);
    connect(&m_model, &ProjectModel::versionsChanged, this, &ReleaseMenu::refresh);
    connect(&m_model, &ProjectModel::factsChanged, this, &ReleaseMenu::refresh);
    refresh();
}

void ReleaseMenu::setRelease(const QString &id, const std::optional<QString> &value,
                             const std::optional<QString> &inherited)
{
    m_id = id;
    m_value = value;
    m_inherited = inherited;
    refresh();
}

void ReleaseMenu::refresh()
{
    // An own release wins over an inherited one: with only "1.2" inherited, the title reads "1.2
    // (epic)".
    if (m_value)
        setTitle(*m_value);
    else if (m_inherited)
        setTitle(tr("%1 (epic)").arg(*m_inherited));
    else
        setTitle(tr("No release"));

    menu()->clear();
    addChoice(m_inherited ? tr("From the epic (%1)").arg(*m_inherited) : tr("No release"),
              [this] { Q_EMIT releaseChosen(m_id, QString()); });
    const ReleaseRoadmap roadmap = Planning::releases(m_model.files(), m_model.versions(), m_model.facts());
    // The name is copied into the handler because the roadmap is gone once refresh() returns.
    for (const ReleaseRow &row : roadmap.rows)
        addChoice(row.record.name, [this, name = row.record.name] { Q_EMIT releaseChosen(m_id, name); });
}
