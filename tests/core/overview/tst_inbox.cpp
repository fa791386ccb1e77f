/*
 * Runs Inbox against a server started for the test and seeded once, then checks which drafts it
 * lists, how it follows changes, and how approval succeeds or fails. Account and server data are
 * shared by all tests, while each test creates its own Inbox. The order of the slots matters
 * because writes persist: one test adds version 6 of a file and a later one approves a draft,
 * which leaves two. A test that counts drafts therefore depends on its place in the class.
 */
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/overview/inbox.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/session_storage.h"
#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using Hosted::Query;
using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");

// The role is a JSON value and not a string so that a file can be stored with a null one, as a1
// is.
QJsonObject file(const QString &projectId, const QString &id, const QString &name, const QJsonValue &docRole,
                 const QString &kind = QStringLiteral("markdown"))
{
    return {{"project_id", projectId}, {"id", id}, {"name", name}, {"type", "file"},
            {"kind", kind},            {"doc_role", docRole},      {"feeds", QJsonArray()}};
}

QJsonObject version(const QString &projectId, const QString &fileId, int v, const QString &status, const QString &content)
{
    return {{"project_id", projectId}, {"file_id", fileId},           {"v", v},        {"status", status},
            {"content", content},      {"note", QStringLiteral("Note %1.").arg(v)}, {"author", "Vantoly"}};
}

// Short labels such as the draft's id followed by v5. Comparing them first makes a failure easier
// to read than comparing whole drafts.
QStringList ids(const QList<Inbox::Draft> &drafts)
{
    QStringList result;
    for (const Inbox::Draft &draft : drafts)
        result.append(draft.id() + QStringLiteral(" v") + QString::number(draft.v));
    return result;
}

// Asks the shared client and not the inbox, which no longer exposes its channel once stopped.
bool hasChannel(const QString &name)
{
    const QList<Hosted::RealtimeChannel *> channels = Backend::db().realtime().channels();
    return std::any_of(channels.cbegin(), channels.cend(), [&](const auto *channel) { return channel->name() == name; });
}

} // namespace

class TestInbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startLoadsTheDraftsTheUserMayApprove();
    void reloadsAfterAnotherClientsVersion();
    void stopEmptiesAndLeavesTheChannel();
    void approveMovesTheDraftOut();
    void approveFailures_data();
    void approveFailures();

private:
    Project project(const QString &id) const;
    Inbox::Draft draft(const QString &projectId, const QString &fileId, const QString &name, int v) const;

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Account> m_account;
    QString m_ann, m_bob;
    QString m_beta, m_alpha, m_watch, m_other;
};

void TestInbox::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_bob = m_server->createUser(QStringLiteral("bob@example.com"), password);
    m_beta = m_server->createProject(m_ann, QStringLiteral("Beta"));
    m_alpha = m_server->createProject(m_ann, QStringLiteral("alpha"));
    m_watch = m_server->createProject(m_bob, QStringLiteral("Watch"));
    m_other = m_server->createProject(m_bob, QStringLiteral("Other"));
    // Membership lets Bob write a version into Ann's project in the reload test.
    m_server->addProjectMember(m_beta, m_bob, {QStringLiteral("developer")});
    m_server->addProjectMember(m_watch, m_ann, {QStringLiteral("stakeholder")});

    m_server->insertRows(QStringLiteral("files"),
                         {file(m_beta, "b1", "Brief.md", "brief"), file(m_beta, "b2", "Arch.md", "architecture"),
                          file(m_beta, "b3", "Blank.md", "doc"), file(m_beta, "b4", "data.csv", "doc", "csv"),
                          file(m_alpha, "a1", "Zeta.md", QJsonValue()), file(m_alpha, "a2", "Alpha.md", "doc"),
                          file(m_alpha, "a3", "Done.md", "doc"), file(m_watch, "w1", "Watch.md", "doc"),
                          file(m_other, "o1", "Other.md", "doc")});
    // Of the nine files only three should reach Ann's inbox: b1 at version 5, a2 at version 2 and
    // a1 at version 1.
    m_server->insertRows(QStringLiteral("file_versions"),
                         {// Two drafts of one file: only the newer counts.
                          version(m_beta, "b1", 3, "draft", "three"), version(m_beta, "b1", 5, "draft", "five"),
                          // Not the product owner's to approve.
                          version(m_beta, "b2", 1, "draft", "arch"),
                          // The newest draft is blank, so the older one with text is not listed either.
                          version(m_beta, "b3", 1, "draft", "text"), version(m_beta, "b3", 2, "draft", " \n\t "),
                          // Not a markdown document.
                          version(m_beta, "b4", 1, "draft", "a,b"),
                          version(m_alpha, "a1", 1, "draft", "zeta"),
                          version(m_alpha, "a2", 1, "approved", "old"), version(m_alpha, "a2", 2, "draft", "new"),
                          version(m_alpha, "a3", 1, "approved", "done"),
                          // A stakeholder approves nothing; a stranger does not even see it.
                          version(m_watch, "w1", 1, "draft", "watch"), version(m_other, "o1", 1, "draft", "other")});

    // Has to come before the account, which is built on the client that Backend::db() returns.
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    m_account = std::make_unique<Account>(Backend::db());
    m_account->watch();
    await(m_account->signIn(QStringLiteral("ann@example.com"), password));
    // project() looks projects up in the account, so no test may start before they are there. The
    // macro keeps the event loop running meanwhile.
    QTRY_VERIFY(m_account->loaded());
}

void TestInbox::cleanupTestCase()
{
    // The server is still held by the fixture at this point, so it outlasts the account.
    m_account.reset();
}

// An unknown id gives a default project, which then shows up as a mismatch in the comparison of
// drafts.
Project TestInbox::project(const QString &id) const
{
    for (const Project &candidate : m_account->projects()) {
        if (candidate.id == id)
            return candidate;
    }
    return {};
}

// Author and note repeat what version() stores, so that a loaded draft can be compared as a whole.
Inbox::Draft TestInbox::draft(const QString &projectId, const QString &fileId, const QString &name, int v) const
{
    return {project(projectId), fileId, name, v, QStringLiteral("Vantoly"), QStringLiteral("Note %1.").arg(v)};
}

void TestInbox::startLoadsTheDraftsTheUserMayApprove()
{
    Inbox inbox;
    QSignalSpy changes(&inbox, &Inbox::draftsChanged);
    inbox.start(*m_account);
    QVERIFY(inbox.channel());
    QCOMPARE(inbox.channel()->name(), "mac:inbox:" + m_ann);

    // Beta before alpha: upper case sorts first; within alpha by file name.
    const QList<Inbox::Draft> expected{draft(m_beta, "b1", "Brief.md", 5), draft(m_alpha, "a2", "Alpha.md", 2),
                                       draft(m_alpha, "a1", "Zeta.md", 1)};
    QTRY_COMPARE(ids(inbox.drafts()), ids(expected));
    QCOMPARE(inbox.drafts(), expected);
    // The complete list is announced once, not draft by draft.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(inbox.error(), std::nullopt);
    QTRY_COMPARE(inbox.channel()->status(), Hosted::RealtimeChannel::Status::Subscribed);

    // Starting again serves the same user afresh on one channel.
    inbox.start(*m_account);
    // A restart empties the list at once, before any reply can arrive; the same drafts then load
    // again.
    QCOMPARE(inbox.drafts(), QList<Inbox::Draft>());
    QTRY_COMPARE(inbox.drafts(), expected);
    // The former channel may take a moment to go, so the count is waited for and not read once.
    QTRY_COMPARE(Backend::db().realtime().channels().size(), 1);
}

void TestInbox::reloadsAfterAnotherClientsVersion()
{
    Inbox inbox;
    inbox.start(*m_account);
    QTRY_COMPARE(inbox.drafts().size(), 3);
    // Without this wait the insert below could happen before the channel listens, and the change
    // would go unnoticed.
    QTRY_COMPARE(inbox.channel()->status(), Hosted::RealtimeChannel::Status::Subscribed);

    // A second client with its own in-memory session, so that signing Bob in leaves Ann's session
    // on the shared client alone.
    Hosted::Client bob(m_server->url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(bob.auth().signIn(QStringLiteral("bob@example.com"), password));
    await(bob.execute(Query(QStringLiteral("file_versions")).insert(version(m_beta, "b1", 6, "draft", "six"))));

    // Brief.md sorts first, so its new version appears at the front. The count stays at three
    // because version 6 takes the place of version 5 of the same file.
    QTRY_COMPARE(inbox.drafts().first().v, qint64(6));
    QCOMPARE(inbox.drafts().first().note, "Note 6.");
    QCOMPARE(inbox.drafts().size(), 3);
}

void TestInbox::stopEmptiesAndLeavesTheChannel()
{
    Inbox inbox;
    inbox.start(*m_account);
    QTRY_COMPARE(inbox.drafts().size(), 3);
    // Kept now, since channel() is null after stop().
    const QString name = inbox.channel()->name();

    inbox.stop();
    QCOMPARE(inbox.drafts(), QList<Inbox::Draft>());
    QVERIFY(!inbox.channel());
    QTRY_VERIFY(!hasChannel(name));

    // Neither a reload asked for while stopped nor one already waiting for its rows
    // brings the drafts back.
    inbox.refresh(std::chrono::milliseconds::zero());
    inbox.start(*m_account);
    // Gives the load just started a chance to get under way, so that stop() meets it halfway.
    QCoreApplication::processEvents();
    inbox.stop();
    // A retrying check would pass immediately on the still empty list. Only a fixed wait gives a
    // late reply time to do harm.
    QTest::qWait(300);
    QCOMPARE(inbox.drafts(), QList<Inbox::Draft>());
    QCOMPARE(inbox.error(), std::nullopt);
}

void TestInbox::approveMovesTheDraftOut()
{
    Inbox inbox;
    inbox.start(*m_account);
    QTRY_COMPARE(inbox.drafts().size(), 3);
    // Index 1 is Alpha.md, following the order checked in the first test: Beta's file, then
    // alpha's two by name.
    const Inbox::Draft alpha = inbox.drafts().at(1);
    QCOMPARE(alpha.id(), m_alpha + "/a2");

    // The coroutine runs up to its first suspension before approve() returns, so the draft is
    // already marked as being approved on the next line. The task is kept to be awaited later.
    QCoro::Task<> approving = inbox.approve(alpha);
    QCOMPARE(inbox.approving(), QSet<QString>({alpha.id()}));
    // A second press while the first is under way changes nothing.
    await(inbox.approve(alpha));
    await(std::move(approving));
    QCOMPARE(inbox.approving(), QSet<QString>());
    QCOMPARE(inbox.error(), std::nullopt);
    QCOMPARE(inbox.drafts().size(), 2);
    QVERIFY(!inbox.drafts().contains(alpha));

    // Reads the row from the server, because the inbox dropping the draft doesn't prove that the
    // approval was stored.
    const QJsonArray stored = await(Backend::db().execute(Query(QStringLiteral("file_versions"))
                                                              .select(QStringLiteral("status"))
                                                              .eq(QStringLiteral("project_id"), m_alpha)
                                                              .eq(QStringLiteral("file_id"), QStringLiteral("a2"))
                                                              .eq(QStringLiteral("v"), QStringLiteral("2"))));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first()[QStringLiteral("status")].toString(), "approved");

    // The reload that follows finds it approved.
    QTest::qWait(int(Inbox::reloadAfterApproval.count()) + 300);
    QCOMPARE(inbox.drafts().size(), 2);
    QVERIFY(!inbox.drafts().contains(alpha));
}

void TestInbox::approveFailures_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<int>("v");

    // The ids are filled in by initTestCase(), which Qt Test runs before any data function.
    QTest::newRow("approved already") << m_alpha << "a3" << 1;
    QTest::newRow("a version that was never written") << m_beta << "b1" << 99;
    // Ann is only a stakeholder in this project.
    QTest::newRow("not the user's to approve") << m_watch << "w1" << 1;
}

void TestInbox::approveFailures()
{
    QFETCH(QString, projectId);
    QFETCH(QString, fileId);
    QFETCH(int, v);

    // Without an account nothing happens.
    Inbox idle;
    // This inbox was never started, so the call must return without marking a draft or setting an
    // error.
    await(idle.approve(draft(projectId, fileId, "Doc.md", v)));
    QCOMPARE(idle.approving(), QSet<QString>());
    QCOMPARE(idle.error(), std::nullopt);

    Inbox inbox;
    inbox.start(*m_account);
    QTRY_VERIFY(!inbox.drafts().isEmpty());
    // Taken after loading, so that the final comparison shows a refused approval removes and
    // reorders nothing.
    const QList<Inbox::Draft> before = inbox.drafts();
    QSignalSpy errors(&inbox, &Inbox::errorChanged);

    // The draft is put together by hand, as the inbox lists none of these three.
    await(inbox.approve(draft(projectId, fileId, "Doc.md", v)));
    QCOMPARE(errors.count(), 1);
    QVERIFY(inbox.error());
    QVERIFY(!inbox.error()->isEmpty());
    // The mark must be cleared after a failure too, or the draft would stay shown as in progress.
    QCOMPARE(inbox.approving(), QSet<QString>());
    QCOMPARE(inbox.drafts(), before);
}

QTEST_MAIN(TestInbox)
#include "tst_inbox.moc"
