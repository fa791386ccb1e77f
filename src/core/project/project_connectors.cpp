/*
 * Pairs a project's id with a counter raised by stop().
 */
#include "core/project/project_connectors.h"

ProjectConnectors::ProjectConnectors(QString projectId)
    : m_projectId(std::move(projectId))
{
}

void ProjectConnectors::stop()
{
    ++m_generation;
}
