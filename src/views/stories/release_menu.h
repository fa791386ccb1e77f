#pragma once

#include "views/stories/story_fields.h"

#include <optional>

class ProjectModel;

//! The release picker of a story or epic: the file's own release, else the epic's
//! marked " (epic)", else "No release". Its items clear the own release, then name
//! each release of the project in roadmap order; the list follows the model.
class ReleaseMenu : public SmallMenu
{
    Q_OBJECT
public:
    ReleaseMenu(const StoryFieldStyle &style, ProjectModel &model, QWidget *parent = nullptr);

    void setRelease(const QString &id, const std::optional<QString> &value, const std::optional<QString> &inherited);

Q_SIGNALS:
    //! The chosen name; empty for the first item, which clears the own release.
    void releaseChosen(const QString &id, const QString &name);

private:
    void refresh();

    ProjectModel &m_model;
    QString m_id;
    std::optional<QString> m_value;
    std::optional<QString> m_inherited;
};
