#pragma once

#include <QString>
#include <QStringList>

#include <optional>

//! Where each user left the application, kept in the settings so the next start
//! returns there: the open project, and per project its tabs and the active one.
namespace LastPlace {

//! The project \a userId had open last; nothing when they left from the projects home.
std::optional<QString> project(const QString &userId);
void setProject(const QString &userId, const std::optional<QString> &projectId);

struct Tabs
{
    QStringList tabs; //!< the open tabs' keys, in order
    QString active;   //!< the active tab's key
};
Tabs tabs(const QString &userId, const QString &projectId);
void setTabs(const QString &userId, const QString &projectId, const Tabs &tabs);

} // namespace LastPlace
