/*
 * Runs Overview against a server fixture, from sign-in through the queries to the published cards,
 * needs and activity. initTestCase() fills the server once and signs one user in; the tests share
 * that account and data but make their own Overview objects. They check what a load publishes and
 * what stays when it fails, is cleared, cancelled or overtaken by a newer one. The order matters:
 * a test that adds a bad row removes it again, and the last test signs in as somebody else.
 */
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/overview/overview.h"
#include "platform/hosted/client.h"
#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TestSupport::await;
using State = Overview::PhaseState;

namespace {

const QString password = QStringLiteral("a long enough password");

QJsonObject doc(const QString &projectId, const QString &id, const QString &name, const QString &role)
{
    return {{"project_id", projectId}, {"id", id},       {"name", name},          {"type", "file"},
            {"kind", "markdown"},      {"doc_role", role}, {"feeds", QJsonArray()}};
}

// The meta object goes in unchanged, so a caller decides whether sprint and points are numbers or
// text.
QJsonObject story(const QString &projectId, const QString &id, const QJsonObject &meta)
{
    return {{"project_id", projectId}, {"id", id}, {"name", id}, {"type", "file"}, {"kind", "story"},
            {"feeds", QJsonArray()},   {"story", meta}};
}

QJsonObject version(const QString &projectId, const QString &fileId, int v, const QString &status, const QString &content)
{
    return {{"project_id", projectId}, {"file_id", fileId}, {"v", v},          {"status", status},
            {"content", content},      {"note", "Look"},    {"author", "Vantoly"}};
}

// The time is in milliseconds since the epoch and is written twice: 1000 becomes
// 1970-01-01T00:00:01.000Z in the row and stays the number 1000 inside data.
QJsonObject line(const QString &projectId, const QString &id, double at, const QString &text)
{
    // The row's own time orders the query; the line's time only shows.
    return {{"project_id", projectId},
            {"collection", "activity"},
            {"id", id},
            {"at", QDateTime::fromMSecsSinceEpoch(qint64(at), Qt::UTC).toString(Qt::ISODateWithMs)},
            {"data", QJsonObject{{"id", id}, {"who", "Ann"}, {"text", text}, {"at", at}}}};
}

QStringList activityTexts(const Overview &overview)
{
    QStringList texts;
    for (const Overview::ActivityEntry &entry : overview.activity())
        texts.append(entry.first.name + QStringLiteral(": ") + entry.second.text);
    return texts;
}

} // namespace

class TestOverview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in this order. noMemberProjectMakesNoRequest() has to stay last,
    // because it leaves the shared account signed in as a user without projects.
    void initTestCase();
    void cleanupTestCase();
    void loadsTheUsersProjects();
    void aBadRowFailsTheLoadAndKeepsTheData();
    void clearDuringALoadPublishesNothing();
    void aNewerLoadSupersedesARunningOne();
    void noMemberProjectMakesNoRequest();

private:
    // Declared before the account, so that the account is destroyed first and the server outlives
    // it.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Account> m_account;
    QString m_ann, m_bob;
    QString m_alpha, m_beta, m_other;
};

// Gives the signed-in user one project of her own, Alpha, and a membership in Beta. Other belongs
// to the second user alone and holds a row of each kind that could leak into her overview. A
// failed check here makes Qt Test skip the other tests.
void TestOverview::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_bob = m_server->createUser(QStringLiteral("bob@example.com"), password);
    // This user gets no project; the id is not kept because the last test needs just the address.
    m_server->createUser(QStringLiteral("cy@example.com"), password);
    m_alpha = m_server->createProject(m_ann, QStringLiteral("Alpha"));
    m_beta = m_server->createProject(m_bob, QStringLiteral("Beta"));
    m_other = m_server->createProject(m_bob, QStringLiteral("Other"));
    m_server->addProjectMember(m_beta, m_ann, {QStringLiteral("developer")});

    m_server->exec(QStringLiteral("UPDATE projects SET facts = ? WHERE id = ?"),
                   {QStringLiteral(R"({"sprint":{"number":4,"name":"Sprint 4"},"nextMilestone":{"title":"Beta","label":"in 3 days"},"phase":2})"),
                    m_alpha});
    // Sprint and points are mixed on purpose between numbers and text. s1 and s2 belong to sprint
    // 4, while the text "4.0" keeps s3 and its 8 points out.
    m_server->insertRows(QStringLiteral("files"),
                         {doc(m_alpha, "brief", "Brief.md", "brief"), doc(m_alpha, "prd", "PRD.md", "prd"),
                          doc(m_beta, "ux", "UX.md", "ux"), doc(m_other, "brief", "Secret.md", "brief"),
                          story(m_alpha, "s1", {{"status", "done"}, {"sprint", 4}, {"points", 3}}),
                          story(m_alpha, "s2", {{"status", "doing"}, {"sprint", "4"}, {"points", "5"}}),
                          story(m_alpha, "s3", {{"status", "done"}, {"sprint", "4.0"}, {"points", 8}}),
                          story(m_other, "s1", {{"status", "done"}})});
    // The PRD has two drafts, so the test can tell that the newer one is the need.
    m_server->insertRows(QStringLiteral("file_versions"),
                         {version(m_alpha, "brief", 1, "approved", "Brief"), version(m_alpha, "prd", 1, "draft", "PRD"),
                          version(m_alpha, "prd", 2, "draft", "PRD two"), version(m_beta, "ux", 1, "draft", "UX"),
                          version(m_other, "brief", 1, "draft", "Secret")});
    // The lines go in out of time order, so the expected activity order cannot come from
    // insertion. The newest one is in Other and must not show.
    m_server->insertRows(QStringLiteral("project_records"),
                         {line(m_alpha, "a1", 1000, "wrote the brief"), line(m_beta, "b1", 3000, "drew the flows"),
                          line(m_alpha, "a2", 2000, "approved the brief"), line(m_other, "o1", 4000, "kept a secret")});
    // The second row is another user's count for Beta, a project both users are in.
    m_server->insertRows(QStringLiteral("chat_reads"), {QJsonObject{{"project_id", m_alpha}, {"user_id", m_ann}, {"unread", 2}},
                                                        QJsonObject{{"project_id", m_beta}, {"user_id", m_bob}, {"unread", 9}}});

    // The backend has to point at the fixture before Backend::db() is handed to the account.
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    m_account = std::make_unique<Account>(Backend::db());
    // Watching starts before the sign-in, and loaded() is then polled because the projects arrive
    // through the event loop.
    m_account->watch();
    await(m_account->signIn(QStringLiteral("ann@example.com"), password));
    QTRY_VERIFY(m_account->loaded());
    QCOMPARE(m_account->projects().size(), 2);
}

void TestOverview::cleanupTestCase()
{
    // Drops the account while the server fixture is still there.
    m_account.reset();
}

void TestOverview::loadsTheUsersProjects()
{
    Overview overview;
    QSignalSpy loading(&overview, &Overview::loadingChanged);
    await(overview.load(*m_account));
    // One change when loading starts and one when it ends.
    QCOMPARE(loading.size(), 2);
    QVERIFY(!overview.loading());
    QVERIFY(overview.loaded());
    QVERIFY(!overview.failure());

    const QHash<QString, Overview::Card> cards = overview.cards();
    QCOMPARE(cards.size(), 2);
    const Overview::Card alpha = cards.value(m_alpha);
    QCOMPARE(alpha.phases.at(0).state, State::done);
    QCOMPARE(alpha.phases.at(1).state, State::current);
    QCOMPARE(alpha.phases.at(3).state, State::current);
    QCOMPARE(alpha.phases.at(4).state, State::started);
    // A number stored in the story arrives as text; "4.0" is no sprint 4.
    QCOMPARE(alpha.sprint, QStringLiteral("Sprint 4"));
    // s1 has 3 of the 8 points in sprint 4, and 37.5 rounds to 38. With s3 counted it would be 11
    // of 16, or 69.
    QCOMPARE(alpha.sprintPct, 38);
    QCOMPARE(alpha.milestone, QStringLiteral("Beta · in 3 days"));
    // Another user's chat reads never reach this user.
    QCOMPARE(alpha.unread, 2);
    QCOMPARE(cards.value(m_beta).unread, 0);
    QCOMPARE(cards.value(m_beta).phases.at(2).state, State::current);
    QCOMPARE(alpha.last->text, QStringLiteral("approved the brief"));

    // Beta's UX draft is waiting too, but this user is a developer there and it is not hers to
    // approve.
    QCOMPARE(overview.needs().size(), 1);
    QCOMPARE(overview.needs().first().name, QStringLiteral("PRD.md"));
    QCOMPARE(overview.needs().first().v, 2);
    QCOMPARE(activityTexts(overview),
             (QStringList{"Beta: drew the flows", "Alpha: approved the brief", "Alpha: wrote the brief"}));
}

void TestOverview::aBadRowFailsTheLoadAndKeepsTheData()
{
    Overview overview;
    await(overview.load(*m_account));
    const QHash<QString, Overview::Card> before = overview.cards();

    // The row keeps its own time, so the query can still order it; just the time inside data is
    // missing. value() returns a copy, so the changed object has to be put back. Beta is used
    // because the load reads this user's projects.
    QJsonObject bad = line(m_beta, "bad", 5000, "no time");
    QJsonObject data = bad.value("data").toObject();
    data.remove("at");
    bad.insert("data", data);
    m_server->insertRows(QStringLiteral("project_records"), {bad});
    await(overview.load(*m_account));
    // The row goes before the checks, since a failing check returns at once and would leave it
    // behind for the later tests.
    m_server->exec(QStringLiteral("DELETE FROM project_records WHERE id = 'bad'"));

    QVERIFY(overview.failure());
    QVERIFY(overview.loaded());
    QVERIFY(!overview.loading());
    // The cards of the first load must survive whole, with nothing taken over from the failed one.
    QCOMPARE(overview.cards(), before);

    // A first load that fails keeps loaded false; the next good one clears the failure.
    Overview first;
    m_server->insertRows(QStringLiteral("project_records"), {bad});
    await(first.load(*m_account));
    m_server->exec(QStringLiteral("DELETE FROM project_records WHERE id = 'bad'"));
    QVERIFY(first.failure());
    QVERIFY(!first.loaded());
    await(first.load(*m_account));
    QVERIFY(!first.failure());
    QVERIFY(first.loaded());
}

void TestOverview::clearDuringALoadPublishesNothing()
{
    Overview overview;
    QSignalSpy cards(&overview, &Overview::cardsChanged);
    // The task starts running when load() is called and stops at its first wait, so loading() is
    // already true on the next line and clear() hits a load under way.
    QCoro::Task<> loading = overview.load(*m_account);
    QVERIFY(overview.loading());
    overview.clear();
    // The cleared load is still run to its end, because a late result would show up only then.
    await(std::move(loading));
    QCOMPARE(cards.size(), 0);
    QVERIFY(!overview.loaded());
    QVERIFY(!overview.loading());
    QVERIFY(!overview.failure());
    QVERIFY(overview.activity().isEmpty());
}

void TestOverview::aNewerLoadSupersedesARunningOne()
{
    Overview overview;
    QSignalSpy cards(&overview, &Overview::cardsChanged);
    QCoro::Task<> older = overview.load(*m_account);
    QCoro::Task<> newer = overview.load(*m_account);
    // Both tasks are awaited before counting, so a late signal from the older one would be caught.
    await(std::move(older));
    await(std::move(newer));
    // Only the newer one published, whichever ended first.
    QCOMPARE(cards.size(), 1);
    QVERIFY(!overview.loading());

    // cancel(), as when the home goes away: the running load publishes nothing.
    Overview gone;
    QCoro::Task<> abandoned = gone.load(*m_account);
    gone.cancel();
    await(std::move(abandoned));
    QVERIFY(!gone.loaded());
    QVERIFY(!gone.loading());
}

void TestOverview::noMemberProjectMakesNoRequest()
{
    // Signing out has to be finished before the next sign-in, so the phase is polled first.
    await(m_account->signOut());
    QTRY_COMPARE(m_account->phase(), Account::Phase::signedOut);
    await(m_account->signIn(QStringLiteral("cy@example.com"), password));
    QTRY_VERIFY(m_account->loaded());
    QVERIFY(m_account->projects().isEmpty());

    Overview overview;
    QSignalSpy loading(&overview, &Overview::loadingChanged);
    QCoro::Task<> load = overview.load(*m_account);
    // Nothing to wait for: it is done before it is awaited.
    QVERIFY(overview.loaded());
    await(std::move(load));
    // The loading flag must not even flicker when there is no project to ask about.
    QCOMPARE(loading.size(), 0);
    QVERIFY(overview.cards().isEmpty());
}

QTEST_GUILESS_MAIN(TestOverview)
#include "tst_overview.moc"
