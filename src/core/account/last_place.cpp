/*
 * Reads and writes each user's last project and tabs through QSettings. The project is under
 * "lastPlace/<user>/project" and the tabs under "lastPlace/<user>/<project>/", so users and
 * projects do not overwrite one another's entries.
 */
#include "core/account/last_place.h"

#include <QSettings>
#include <QUrl>

namespace LastPlace {

namespace {

// User and project ids are made by the backend; percent-encoding keeps any "/" in
// them from opening a settings group of its own.
QString group(const QString &userId)
{
    // The encoded id is plain ASCII, so fromLatin1() loses nothing; "a/b" becomes "a%2Fb" and
    // stays one part of the path.
    return QStringLiteral("lastPlace/") + QString::fromLatin1(QUrl::toPercentEncoding(userId));
}

QString projectKey(const QString &projectId)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(projectId));
}

} // namespace

std::optional<QString> project(const QString &userId)
{
    const QString id = QSettings().value(group(userId) + QStringLiteral("/project")).toString();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

void setProject(const QString &userId, const std::optional<QString> &projectId)
{
    QSettings settings;
    const QString key = group(userId) + QStringLiteral("/project");
    // Without a project the key is removed, which project() then reads as an empty id and reports
    // as none.
    if (projectId)
        settings.setValue(key, *projectId);
    else
        settings.remove(key);
}

Tabs tabs(const QString &userId, const QString &projectId)
{
    QSettings settings;
    settings.beginGroup(group(userId) + QLatin1Char('/') + projectKey(projectId));
    // A project with nothing stored yields an empty list and an empty key.
    return {settings.value(QStringLiteral("tabs")).toStringList(), settings.value(QStringLiteral("active")).toString()};
}

void setTabs(const QString &userId, const QString &projectId, const Tabs &tabs)
{
    QSettings settings;
    settings.beginGroup(group(userId) + QLatin1Char('/') + projectKey(projectId));
    settings.setValue(QStringLiteral("tabs"), tabs.tabs);
    settings.setValue(QStringLiteral("active"), tabs.active);
}

} // namespace LastPlace
