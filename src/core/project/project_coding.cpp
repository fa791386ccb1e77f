/*
 * Keeps one project's id and a counter that stop() raises.
 */
#include "core/project/project_coding.h"

ProjectCoding::ProjectCoding(QString projectId)
    : m_projectId(std::move(projectId))
{
}

void ProjectCoding::stop()
{
    ++m_generation;
}
