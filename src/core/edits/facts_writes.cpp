/*
 * Writes single keys of a project's facts without losing other people's changes to the rest. An
 * edit shows in the model at once, then waits in a chain of futures for the write before it. On
 * its turn it reads the server's facts, compares the edited keys with what the edit had started
 * from, and sends the merged object. Failures end in putting the keys back or in taking the
 * server's facts.
 */
#include "core/edits/facts_writes.h"

#include "core/backend/writes.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"

#include <QCoreApplication>
#include <QFuture>
#include <QJsonArray>
#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>

using Hosted::Query;

namespace {

//! Ends the turn whether the write succeeds or throws.
struct TurnEnd
{
    std::shared_ptr<QPromise<void>> turn;
    // Runs on every way out of write(), so a failed write can't leave the later ones waiting.
    ~TurnEnd() { turn->finish(); }
};

//! Puts each key of \a base back where the model still shows \a keys.
void putBack(ProjectModel &model, const QJsonObject &keys, const QJsonObject &base)
{
    model.changeFacts([&](QJsonObject &facts) {
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            // A key edited again since then is left alone. If this edit set 2 over 1 and a later
            // one set 3, the value 3 differs from 2 and stays.
            if (facts.value(it.key()) != it.value())
                continue;
            // A key missing in base did not exist before the edit, so going back means removing
            // it.
            if (base.contains(it.key()))
                facts.insert(it.key(), base.value(it.key()));
            else
                facts.remove(it.key());
        }
    });
}

Query factsRead(const QString &projectId)
{
    return Query(QStringLiteral("projects")).select(QStringLiteral("facts")).eq(QStringLiteral("id"), projectId);
}

Query factsUpdate(const QString &projectId, const QJsonObject &facts)
{
    return Query(QStringLiteral("projects")).update({{"facts", facts}}).eq(QStringLiteral("id"), projectId);
}

Writes::Failure failure(const char *text)
{
    return Writes::Failure(QCoreApplication::translate("FactsWrites", text));
}

} // namespace

FactsWrites::FactsWrites(ProjectModel &store)
    : QObject(&store)
    , m_model(store)
{
}

std::pair<std::shared_ptr<QPromise<void>>, QFuture<void>> FactsWrites::next()
{
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    // The swap has no wait inside, so each write waits for exactly the one asked for before it.
    QFuture<void> before = m_last;
    m_last = turn->future();
    return {turn, before};
}

QCoro::Task<> FactsWrites::write(QJsonObject keys, QJsonObject base)
{
    Hosted::Client &client = m_model.client();
    ProjectModel &model = m_model;
    QPointer guard(&model);
    const QString projectId = model.project().id;
    model.changeFacts([&](QJsonObject &facts) {
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            facts.insert(it.key(), it.value());
    });
    const auto turns = next();
    const TurnEnd end{turns.first};
    const QFuture<void> before = turns.second;
    // The first write finds a default-made future here and goes without waiting.
    if (before.isValid() && !before.isFinished())
        co_await before;
    if (!guard)
        co_return;

    std::exception_ptr error;
    QJsonObject server;
    bool changedMeanwhile = false;
    try {
        const QJsonArray rows = co_await client.execute(factsRead(projectId));
        if (rows.isEmpty())
            throw failure("The project can't be read.");
        server = rows.first()[QLatin1String("facts")].toObject();
        // A key missing on both sides compares equal, so adding a new key passes. With base 1 and
        // 2 on the server, the write is given up.
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            changedMeanwhile = changedMeanwhile || server.value(it.key()) != base.value(it.key());
        if (!changedMeanwhile) {
            // Built on the facts just read and not on the model's, because the update replaces the
            // whole column.
            QJsonObject merged = server;
            for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
                merged.insert(it.key(), it.value());
            co_await client.execute(factsUpdate(projectId, merged));
            server = merged;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard)
        co_return;
    if (error) {
        putBack(model, keys, base);
        std::rethrow_exception(error);
    }
    // Also reached when a key had changed: the model then shows the server's value before the
    // failure is thrown.
    model.setFacts(server);
    if (changedMeanwhile)
        throw failure("The plan changed meanwhile. Try again.");
}
