#pragma once

#include "core/backend/backend.h"
#include "platform/hosted/client.h"

#include "coro_wait.h"

#include <QJsonArray>
#include <QStringList>
#include <QTest>

namespace TestSupport {

//! The texts of the project's activity rows on the server, oldest first, read as the
//! signed-in user. Background writes are waited for until \a atLeast rows are there
//! (for up to four seconds).
inline QStringList serverActivity(const QString &projectId, qsizetype atLeast)
{
    QStringList texts;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (attempt)
            QTest::qWait(20);
        texts.clear();
        const QJsonArray rows = await(Backend::db().execute(Hosted::Query(QStringLiteral("project_records"))
                                                                .select(QStringLiteral("data"))
                                                                .eq(QStringLiteral("project_id"), projectId)
                                                                .eq(QStringLiteral("collection"), QStringLiteral("activity"))
                                                                .order(QStringLiteral("at"))));
        for (const QJsonValue &row : rows)
            texts.append(row[QLatin1String("data")][QLatin1String("text")].toString());
        if (texts.size() >= atLeast)
            break;
    }
    return texts;
}

} // namespace TestSupport
