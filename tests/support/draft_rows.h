#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace TestSupport {

//! A markdown document's row that anyone with a role may approve.
inline QJsonObject markdownFile(const QString &projectId, const QString &id, const QString &name)
{
    return {{"project_id", projectId}, {"id", id},         {"name", name},          {"type", "file"},
            {"kind", "markdown"},      {"doc_role", "doc"}, {"feeds", QJsonArray()}};
}

//! A draft version written by the agent, so any member may insert it.
inline QJsonObject agentDraft(const QString &projectId, const QString &fileId, int v, const QString &note)
{
    return {{"project_id", projectId}, {"file_id", fileId}, {"v", v},         {"status", "draft"},
            {"content", "Text."},      {"note", note},      {"author", "Vantoly"}};
}

} // namespace TestSupport
