// Membership, workspace and invitation writes against the local server with the demo
// data: what each sends, and what the server allows and refuses.

#include "core/account/people.h"
#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QTest>

using Hosted::Query;
using TestSupport::await;
using TestSupport::failure;

namespace {

// Invitation links are built on this address; the workspace invitation case checks that they start
// with it.
const QUrl site(QStringLiteral("https://vantoly.test"));

} // namespace

// All cases share one server, one demo data set and the one client behind Backend::db(). Changes
// stay in place for the cases that follow, and so does the signed-in user, which is why each case
// starts by signing in as the account it needs.
class TestPeople : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the backend can be configured only once the server is up and has a URL
    // and key, and an account can sign in only after the demo data exists. If a check fails here,
    // Qt Test skips all the other cases.
    void initTestCase()
    {
        m_server = std::make_unique<TestSupport::ServerFixture>();
        QVERIFY(m_server->isRunning());
        m_accounts = m_server->seedDemo();
        Backend::configureForTesting(m_server->url(), m_server->key(), site);
        signInAs(pm);
        // Looks the demo project up by name among those this user can see, since its id is known
        // only to the server.
        const QJsonArray projects = rows(Query(QStringLiteral("projects")).select(QStringLiteral("id,name,workspace_id")));
        for (const QJsonValue &project : projects) {
            if (project[QStringLiteral("name")] == QStringLiteral("Vantoly Shop")) {
                m_project.id = project[QStringLiteral("id")].toString();
                m_project.workspaceId = project[QStringLiteral("workspace_id")].toString();
            }
        }
        QVERIFY(!m_project.id.isEmpty());
        // Each idOf() call changes the signed-in user, so the last of them leaves qa signed in.
        m_developer = idOf(developer);
        m_po = idOf(0);
        m_qa = idOf(qa);
    }

    void rolesAreWrittenOnceInOrder()
    {
        signInAs(pm);
        // The input has a repeat and is out of order; {qa, po, qa} must be stored as po, qa.
        await(People::setRoles(Backend::db(), m_project.id, m_developer, {Role::qa, Role::po, Role::qa}));
        QCOMPARE(memberRow(m_developer)[QStringLiteral("roles")].toArray(), (QJsonArray{"po", "qa"}));
        // The developer is already a member here, so add() has to replace the roles of the
        // existing row rather than merge them or fail.
        await(People::add(Backend::db(), m_project.id, m_developer, {Role::developer}, false));
        QCOMPARE(memberRow(m_developer)[QStringLiteral("roles")].toArray(), (QJsonArray{"developer"}));
    }

    void namesAreCutAndTheDescriptionKeptUnlessGiven()
    {
        signInAs(pm);
        // Trimming comes first, then the cut to 60 characters: "Shop" with its two inner spaces is
        // 6, which leaves room for 54 of the 100 x. The description is cut from 3000 to 2000.
        await(People::renameProject(Backend::db(), m_project.id, QStringLiteral("  Shop  ") + QString(100, u'x'), QString(3000, u'd')));
        QJsonObject project = projectRow();
        QCOMPARE(project[QStringLiteral("name")].toString(), QStringLiteral("Shop  ") + QString(54, u'x'));
        QCOMPARE(project[QStringLiteral("description")].toString().size(), 2000);
        // Also puts the demo name back. Passing nullopt leaves the description alone, so it still
        // has 2000 characters afterwards.
        await(People::renameProject(Backend::db(), m_project.id, QStringLiteral("\tVantoly Shop "), std::nullopt));
        project = projectRow();
        QCOMPARE(project[QStringLiteral("name")].toString(), QStringLiteral("Vantoly Shop"));
        QCOMPARE(project[QStringLiteral("description")].toString().size(), 2000);
    }

    // Each write a member may not make is refused, and nothing changes.
    void refusedWrites()
    {
        signInAs(developer);
        // The developer tries to become a project admin by adding himself again with the admin
        // flag set.
        QVERIFY(failure<std::exception>(People::add(Backend::db(), m_project.id, m_developer, {Role::developer}, true)));
        QCOMPARE(memberRow(m_developer)[QStringLiteral("is_admin")].toBool(), false);

        // Not the member's row to change: nothing happens.
        await(People::setWorkspaceRole(Backend::db(), *m_project.workspaceId, m_developer, true));
        // The write above reports no error, so only reading the role back, as a user who may see
        // it, shows that nothing changed.
        signInAs(pm);
        QCOMPARE(workspaceRole(m_developer), QStringLiteral("member"));

        // The project's one admin can't be removed.
        QVERIFY(failure<std::exception>(People::remove(Backend::db(), m_project.id, m_po)));
        QVERIFY(!memberRow(m_po).isEmpty());

        // A member who is no admin lists no invitations and invites nobody.
        signInAs(developer);
        // Reading and writing are refused differently: the list comes back empty, whereas the
        // invitation throws.
        QCOMPARE(await(People::pendingInvites(Backend::db(), *m_project.workspaceId)), QList<People::PendingInvite>{});
        QVERIFY(failure<std::exception>(Writes::invite(*m_project.workspaceId, {QStringLiteral("x@acme.test")}, false)));
    }

    void workspaceInvitationsAreListedAndJoined()
    {
        // Follows one invitation through its whole life: sent, listed, previewed, accepted, gone
        // from the list and refused on second use.
        signInAs(pm);
        const QList<Writes::Invited> invited = await(Writes::invite(
            *m_project.workspaceId, {email(developer), QStringLiteral("New.Person@Acme.test"), QStringLiteral("junk")}, true));
        // Three addresses go in and two results come out, in the order given: "junk" is left out.
        // The developer already belongs to the workspace, so he is reported as a member and gets
        // no link.
        QCOMPARE(invited.size(), 2);
        QCOMPARE(invited.at(0).status, QStringLiteral("member"));
        QCOMPARE(invited.at(0).link, std::nullopt);
        QCOMPARE(invited.at(1).email, QStringLiteral("new.person@acme.test"));
        QCOMPARE(invited.at(1).status, QStringLiteral("invited"));
        // Nothing leaves this machine: nobody counts as e-mailed, the link is there to share.
        QVERIFY(!invited.at(1).emailed);
        QVERIFY(invited.at(1).link.has_value());
        QVERIFY(invited.at(1).link->toString().startsWith(QStringLiteral("https://vantoly.test/join/")));
        // The token is the last part of the link's path; the calls below take it on its own.
        const QString token = invited.at(1).link->path().section(u'/', -1);

        const QList<People::PendingInvite> open = await(People::pendingInvites(Backend::db(), *m_project.workspaceId));
        QVERIFY(!open.isEmpty());
        QCOMPARE(open.first().email, QStringLiteral("new.person@acme.test"));
        QCOMPARE(open.first().token, token);

        // The account must have the invited address, which was stored in lower case.
        const QString newcomer = m_server->createUser(QStringLiteral("new.person@acme.test"), password);
        // Signs in directly because this account isn't in m_accounts, which signInAs() reads.
        await(Backend::db().auth().signIn(QStringLiteral("new.person@acme.test"), password));
        // The invitee sees what the link invites to; a token nobody issued shows nothing.
        const QJsonValue preview = await(People::invitePreview(Backend::db(), token));
        QCOMPARE(preview[QLatin1String("email")].toString(), QStringLiteral("new.person@acme.test"));
        // An unknown token is an ordinary answer, a null value, and not an exception.
        QVERIFY(await(People::invitePreview(Backend::db(), QStringLiteral("no-such-token"))).isNull());
        QCOMPARE(await(People::accept(Backend::db(), token)), *m_project.workspaceId);
        signInAs(pm);
        // The invitation was sent with true as its last argument, which makes the newcomer an
        // admin on joining.
        QCOMPARE(workspaceRole(newcomer), QStringLiteral("admin"));
        QVERIFY(await(People::pendingInvites(Backend::db(), *m_project.workspaceId)).isEmpty());

        // Used once: someone else holding the link can't take it again.
        signInAs(guest);
        QVERIFY(failure<std::exception>(People::accept(Backend::db(), token)));
    }

    void projectInvitations()
    {
        signInAs(pm);
        // A copy that differs only in having no workspace, so the refusal can come from nothing
        // else.
        Project outside = m_project;
        outside.workspaceId.reset();
        const std::optional<Writes::Failure> refused = failure<Writes::Failure>(People::invite(Backend::db(), email(guest), outside, {Role::qa}));
        QVERIFY(refused);
        QCOMPARE(refused->message(), QStringLiteral("This project isn't in a workspace."));

        // A workspace member outside the project is added at once; a member is left alone.
        await(People::remove(Backend::db(), m_project.id, m_qa));
        // Removing qa from the project left the workspace membership in place, so this adds the
        // person directly and no link has to be accepted. The roles are again stored in a fixed
        // order, developer before qa, whatever the order given.
        const Writes::Invited added = await(People::invite(Backend::db(), email(qa), m_project, {Role::qa, Role::developer}));
        QCOMPARE(added.status, QStringLiteral("added"));
        QCOMPARE(memberRow(m_qa)[QStringLiteral("roles")].toArray(), (QJsonArray{"developer", "qa"}));
        // The second call finds an existing member, so it creates no link and sends no mail.
        const Writes::Invited member = await(People::invite(Backend::db(), email(qa), m_project, {Role::qa}));
        QCOMPARE(member.status, QStringLiteral("member"));
        QVERIFY(!member.link && !member.emailed);

        const std::optional<Writes::Failure> junk = failure<Writes::Failure>(People::invite(Backend::db(), QStringLiteral("junk"), m_project, {Role::qa}));
        QVERIFY(junk);
        QCOMPARE(junk->message(), QStringLiteral("Enter a valid email address."));
    }

    // A name counts its user-perceived characters, as the client cuts it.
    void workspaceNamesCountCharacters()
    {
        signInAs(pm);
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        // 59 letters and one emoji make exactly 60 characters, though the string is 63 UTF-16
        // units long. One letter more makes 61, which is refused instead of being cut.
        const QString id = await(Writes::createWorkspace({QString(59, u'n') + thumb, false}));
        QVERIFY(!id.isEmpty());
        QVERIFY(failure<std::exception>(Writes::createWorkspace({QString(60, u'n') + thumb, false})));
        // Only blanks, so no name is left after trimming.
        QVERIFY(failure<std::exception>(People::renameWorkspace(Backend::db(), id, QStringLiteral("\t "))));
    }

    void domainIsClearedWithNull()
    {
        signInAs(pm);
        // nullopt has to reach the database as a null, not as an empty string.
        await(People::setDomain(Backend::db(), *m_project.workspaceId, std::nullopt));
        QVERIFY(workspaceRow()[QStringLiteral("allowed_domain")].isNull());
        // Only the admin's own company domain opens it.
        QVERIFY(failure<std::exception>(People::setDomain(Backend::db(), *m_project.workspaceId, QStringLiteral("acme.test"))));
        await(People::setDomain(Backend::db(), *m_project.workspaceId, QStringLiteral("vantoly-demo.test")));
        QCOMPARE(workspaceRow()[QStringLiteral("allowed_domain")].toString(), QStringLiteral("vantoly-demo.test"));
    }

private:
    // Positions in the list that seedDemo() returns; they must keep to the order of the demo data.
    static constexpr int pm = 1;
    static constexpr int developer = 5;
    static constexpr int qa = 6;
    static constexpr int guest = 9;
    const QString password = QStringLiteral("a long enough password");

    QString email(int account) const { return m_accounts.at(account).first; }
    // Replaces the session of the shared client, so all later calls act with this account's rights
    // until the next sign-in.
    void signInAs(int account)
    {
        await(Backend::db().auth().signIn(m_accounts.at(account).first, m_accounts.at(account).second));
    }
    // Runs with the rights of the signed-in user, so an empty result can mean that the row is
    // hidden from this user as well as that it doesn't exist.
    static QJsonArray rows(Query query) { return await(Backend::db().execute(std::move(query))); }
    // Needs a signed-in user: the session is dereferenced without a check.
    QString signedInId() const { return Backend::db().auth().session()->user.id; }
    //! The user id of a demo account (signs in as it).
    QString idOf(int account)
    {
        signInAs(account);
        return signedInId();
    }
    // Gives an empty object when the person isn't in the project, or isn't visible to the
    // signed-in user; callers test for that with isEmpty().
    QJsonObject memberRow(const QString &personId)
    {
        const QJsonArray found = rows(std::move(Query(QStringLiteral("project_members"))
                                                    .select()
                                                    .eq(QStringLiteral("project_id"), m_project.id)
                                                    .eq(QStringLiteral("user_id"), personId)));
        return found.isEmpty() ? QJsonObject() : found.first().toObject();
    }
    // Reads the row afresh each time, so it shows what was really stored. The signed-in user must
    // be able to see the project.
    QJsonObject projectRow()
    {
        return rows(std::move(Query(QStringLiteral("projects")).select().eq(QStringLiteral("id"), m_project.id))).first().toObject();
    }
    QJsonObject workspaceRow()
    {
        return rows(std::move(Query(QStringLiteral("workspaces")).select().eq(QStringLiteral("id"), *m_project.workspaceId)))
            .first()
            .toObject();
    }
    // Either the stored role or, without a visible membership, an empty string.
    QString workspaceRole(const QString &personId)
    {
        const QJsonArray found = rows(std::move(Query(QStringLiteral("workspace_members"))
                                                    .select()
                                                    .eq(QStringLiteral("workspace_id"), *m_project.workspaceId)
                                                    .eq(QStringLiteral("user_id"), personId)));
        return found.isEmpty() ? QString() : found.first()[QStringLiteral("role")].toString();
    }

    // Created in initTestCase, not together with the test object, so the server starts only when
    // the tests run.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // Address and password of each demo account, in that order.
    QList<std::pair<QString, QString>> m_accounts;
    // Only the id and the workspace id are filled in; the cases read the other columns from the
    // server.
    Project m_project;
    QString m_developer;
    QString m_po;
    QString m_qa;
};

// The client and server need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestPeople)
#include "tst_people.moc"
