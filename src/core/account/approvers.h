#pragma once

// Shared by the app and the local server, so both decide alike who approves what; keep
// it free of anything but Qt Core.

#include <QStringList>

namespace People {

//! The roles (wire values) of which one may approve a document of \a docRole; empty
//! when any member who may edit the project may approve it.
inline QStringList approvers(const QString &docRole)
{
    if (docRole == QLatin1String("brief") || docRole == QLatin1String("prd") || docRole == QLatin1String("story")
        || docRole == QLatin1String("epics"))
        return {QStringLiteral("po")};
    if (docRole == QLatin1String("ux"))
        return {QStringLiteral("po"), QStringLiteral("designer")};
    if (docRole == QLatin1String("architecture") || docRole == QLatin1String("readiness"))
        return {QStringLiteral("tech-lead")};
    return {};
}

} // namespace People
