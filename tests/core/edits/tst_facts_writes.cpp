// Two clients planning the same project at once against the local server: each
// facts write lands on the facts just read again, so nothing either wrote is lost.

#include "core/edits/planning_edits.h"
#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "core/edits/project_edits.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");

// Reduces a plan to its names, in the order Planning::sprints() gives them. Dates and numbers are
// lost here, so a test that cares about them reads the records.
QStringList sprintNames(const QJsonObject &facts)
{
    QStringList names;
    for (const SprintRecord &sprint : Planning::sprints(facts))
        names.append(sprint.name);
    return names;
}

QStringList releaseNames(const QJsonObject &facts)
{
    QStringList names;
    for (const ReleaseRecord &release : Planning::releases(facts))
        names.append(release.name);
    return names;
}

} // namespace

// Both models run in one process on one signed-in session. What makes them two clients is that
// each was loaded separately and holds facts of its own.
class TestFactsWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void twoPlannersLoseNothing();
    void staleItemIsRefusedAndRefreshed();
    void oneClientsWritesGoInTurn();
    // Qt Test runs the slots in the order of declaration, so the test that stops the shared server
    // comes after the others.
    void failedWritePutsBack();

private:
    std::unique_ptr<ProjectModel> loaded();
    QJsonObject serverFacts();

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_userId;
    QString m_projectId;
    std::unique_ptr<ProjectModel> m_first;
    std::unique_ptr<ProjectModel> m_second;
};

void TestFactsWrites::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    // The backend has to point at the local server before the sign-in. Both models later use this
    // session through Backend::db().
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
}

// The project has to exist before loaded() reads its id. Both models load before either plans, and
// neither listens for changes, so what one writes leaves the other with old facts.
void TestFactsWrites::init()
{
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
    m_first = loaded();
    m_second = loaded();
}

void TestFactsWrites::cleanup()
{
    m_first.reset();
    m_second.reset();
}

// Fills in the project by hand, with the signed-in user as its one member, and returns the model
// only once load() has ended, so a test starts from the server's facts.
std::unique_ptr<ProjectModel> TestFactsWrites::loaded()
{
    Project project;
    project.id = m_projectId;
    project.key = QStringLiteral("ACM");
    project.members = {Member{m_userId, {Role::po}, true}};
    auto model = std::make_unique<ProjectModel>(Backend::db(),
                                                project, m_userId, QStringLiteral("ada"), QStringLiteral("ada"));
    await(model->load());
    return model;
}

// Reads the stored facts past both models. The first row is taken unchecked, so the project made
// in init() must still exist.
QJsonObject TestFactsWrites::serverFacts()
{
    const QJsonArray rows = await(Backend::db().execute(
        Query(QStringLiteral("projects")).select(QStringLiteral("facts")).eq(QStringLiteral("id"), m_projectId)));
    return rows.first()[QLatin1String("facts")].toObject();
}

void TestFactsWrites::twoPlannersLoseNothing()
{
    await(ProjectEdits::of(*m_first).planning().planSprint(QStringLiteral("First"), QString(), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-13")));
    // The second client never saw that sprint; its release does not write it away.
    await(ProjectEdits::of(*m_second).planning().updateRelease(QStringLiteral("Beta"), std::nullopt, QStringLiteral("2026-06-01"), std::nullopt, std::nullopt));
    const QJsonObject facts = serverFacts();
    QCOMPARE(sprintNames(facts), QStringList{"First"});
    QCOMPARE(releaseNames(facts), QStringList{"Beta"});
    // And it now shows what the server holds.
    QCOMPARE(m_second->facts(), facts);
}

void TestFactsWrites::staleItemIsRefusedAndRefreshed()
{
    await(ProjectEdits::of(*m_first).planning().planSprint(QStringLiteral("First"), QString(), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-13")));
    try {
        // The release in the test above touched a list nobody else had changed. This plan touches
        // the sprints, of which the second client still sees none while the server holds one, so
        // it is refused instead of merged.
        await(ProjectEdits::of(*m_second).planning().planSprint(QStringLiteral("Other"), QString(), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-13")));
        // Reached only when the plan above threw nothing.
        QFAIL("a plan on stale sprints was written");
    } catch (const Writes::Failure &failure) {
        QCOMPARE(failure.message(), "The plan changed meanwhile. Try again.");
    }
    QCOMPARE(sprintNames(serverFacts()), QStringList{"First"});
    // The refusal itself brings in the current facts, so the client can plan again without a
    // reload.
    QCOMPARE(sprintNames(m_second->facts()), QStringList{"First"});
    // Tried again on the fresh plan, it lands as the next sprint.
    await(ProjectEdits::of(*m_second).planning().planSprint(QStringLiteral("Other"), QString(), QStringLiteral("2026-03-16"), QStringLiteral("2026-03-27")));
    QCOMPARE(sprintNames(serverFacts()), (QStringList{"First", "Other"}));
    // The number follows from the refreshed list: First is there already, so Other becomes 2.
    QCOMPARE(Planning::sprints(serverFacts()).last().number, 2);
}

// The tasks run from the moment they are created, so all three have started before the first is
// awaited. Second must see First although it was started before First was stored; planned on the
// facts of that moment, it would meet the same refusal as a stale client. The release in between
// shows that different kinds of facts writes share one queue.
void TestFactsWrites::oneClientsWritesGoInTurn()
{
    // Started together, the second waits for the first and builds on it.
    QCoro::Task<> plan = ProjectEdits::of(*m_first).planning().planSprint(QStringLiteral("First"), QString(), QStringLiteral("2026-03-02"),
                                            QStringLiteral("2026-03-13"));
    QCoro::Task<> release = ProjectEdits::of(*m_first).planning().updateRelease(QStringLiteral("Beta"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    QCoro::Task<> second = ProjectEdits::of(*m_first).planning().planSprint(QStringLiteral("Second"), QString(), QStringLiteral("2026-03-16"),
                                              QStringLiteral("2026-03-27"));
    // A refusal of any of the three would be thrown from its await and fail the test.
    await(std::move(plan));
    await(std::move(release));
    await(std::move(second));
    const QJsonObject facts = serverFacts();
    QCOMPARE(sprintNames(facts), (QStringList{"First", "Second"}));
    QCOMPARE(releaseNames(facts), QStringList{"Beta"});
}

void TestFactsWrites::failedWritePutsBack()
{
    // The whole facts object is kept, not just the sprint names, so anything the lost plan left
    // behind would show in the comparison.
    const QJsonObject before = m_first->facts();
    m_server->stop();
    QVERIFY_THROWS_EXCEPTION(std::exception, await(ProjectEdits::of(*m_first).planning().planSprint(QStringLiteral("Lost"), QString(),
                                                                       QStringLiteral("2026-03-02"), QStringLiteral("2026-03-13"))));
    // Comes ahead of the comparison, because a failing QCOMPARE leaves the function and cleanup()
    // does not start the server again.
    m_server->restart();
    QCOMPARE(m_first->facts(), before);
}

QTEST_GUILESS_MAIN(TestFactsWrites)
#include "tst_facts_writes.moc"
