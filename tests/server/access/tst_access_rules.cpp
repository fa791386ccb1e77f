/*
 * Sends raw HTTP requests to a local server as several signed-in people and compares the answers,
 * and the database behind them, with what the write rules allow. initTestCase() builds the
 * accounts, workspaces and projects once, while init() puts back just the main project's files
 * before each case. Roles, photos, names, records and invitations written by one slot therefore
 * stay for the next. Qt Test runs the slots in the order they are declared, and the tests lean on
 * that: refusedWrites() expects untouched fields and a single workspace admin, which
 * acceptedWrites() and invitationsExpire() change.
 */
#include "access/access_rules.h"
#include "core/planning/stories.h"
#include "database/database.h"
#include "http_client.h"
#include "local_server.h"
#include "rest/rpc_functions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Server;

namespace {

// Shared by the accounts made in initTestCase() and the guests of invitationsExpire(), so signing
// in needs just the e-mail address.
const QString password = QStringLiteral("correct horse 42");

// An approved story document whose status line reads as the client writes it.
QString storyText(const QString &statusLine)
{
    // The status line is the third line, between two blank ones. The tests of the story owner's
    // edits depend on this layout: swapping that one line is the edit under test, and the text
    // around it has to stay identical.
    return "# SH-1 · Checkout\n\n" + statusLine + "\n\n## Story\n\nAs a shopper I want to pay.\n";
}

// Says the same as the story row that init() writes: status ready, three points, and an owner
// whose id belongs to Sam Stake. If one of the two changes, the other has to follow, or the
// approved document and its row disagree before a test begins.
const QString readyLine = QStringLiteral("**Status:** Ready · **Owner:** Sam Stake · **Points:** 3");

} // namespace

//! The write rules over raw HTTP: each refused request answers its status and sentence and
//! leaves the data as it was; the client's own writes still pass.
class TestAccessRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Called again before each data row, not just before each slot, so two rows can both write
    // version 1 of the same file.
    void init();
    void refusedWrites_data();
    void refusedWrites();
    // Has to stay after refusedWrites(): it fills the photo, logos, description, sprints and
    // upload records that the refused rows expect to find empty.
    void acceptedWrites_data();
    void acceptedWrites();
    void othersRowsAreLeftAlone_data();
    void othersRowsAreLeftAlone();
    void invitesAreDeletedByWorkspaceAdmins();
    void undoPutsBackOnlyWhatTheCallerDeleted_data();
    void undoPutsBackOnlyWhatTheCallerDeleted();
    void ownerMovesTheStatusLine_data();
    void ownerMovesTheStatusLine();
    // Comes after the rows about the one workspace admin, because both of its cases end with a
    // guest joining the main workspace as a second admin.
    void invitationsExpire_data();
    void invitationsExpire();
    void invitationEmailsGoToTheStoredAddress();
    void outboxSubjectsAreOneLine();
    void invitationRequestsAreBounded();

private:
    HttpClient clientFor(const QString &who);
    QString fill(QString text) const;
    QString scalar(const QString &sql);

    // Declared before the server, so it is destroyed after it: members go in reverse order, and
    // the server is gone before its directory is deleted.
    QTemporaryDir m_dir;
    LocalServer m_server;
    QHash<QString, QString> m_ids;       // person → user id
    QHash<QString, QByteArray> m_tokens; // person → access token
    // Ids that fill() puts in place of $W, $V, $P, $Q, $S and $T, in the order of this line. They
    // are known only after initTestCase(), which is why the data tables carry placeholders.
    QString m_workspace, m_otherWorkspace, m_project, m_otherProject, m_soloProject, m_strangersProject;
};

void TestAccessRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    // The short key does three jobs: it is the part of the address before the @, the key into
    // m_ids and m_tokens, and the name between dollar signs in placeholders such as $dev2$.
    const QList<std::pair<QString, QString>> people{{"po", "Pat Owner"},     {"dev", "Dana Dev"},   {"dev2", "Drew Second"},
                                                    {"stakeholder", "Sam Stake"}, {"outsider", "Olive Out"}, {"stranger", "Stan Ger"}};
    // The first name is cut from the full one, so "Dana Dev" is stored with "Dana". The author
    // checks use both: dev may sign a version either way, while "Pat" is refused for them.
    for (const auto &[who, name] : people)
        m_ids[who] = m_server.createUser(who + "@acme.test", password, {name, name.section(u' ', 0, 0), {}, {}, "Title"});
    // po is the single admin here, which the refusal to step down depends on. The outsider gets a
    // workspace of their own below, and the stranger is put in none.
    m_workspace = m_server.createWorkspace("Acme", {{m_ids["po"], "admin"}, {m_ids["dev"], "member"}, {m_ids["dev2"], "member"},
                                                    {m_ids["stakeholder"], "member"}});
    m_project = m_server.createProject(m_workspace, "Shop", "SH");
    m_server.addProjectMember(m_project, m_ids["po"], {"po"}, true);
    m_server.addProjectMember(m_project, m_ids["dev"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["dev2"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["stakeholder"], {"stakeholder"});
    // dev2 is the one admin of a second project of the workspace.
    m_soloProject = m_server.createProject(m_workspace, "Solo", "SO");
    m_server.addProjectMember(m_soloProject, m_ids["dev2"], {"developer"}, true);
    m_server.addProjectMember(m_soloProject, m_ids["dev"], {"developer"});
    m_otherWorkspace = m_server.createWorkspace("Other", {{m_ids["outsider"], "admin"}});
    // Exists so that paths and logos can point at a project the main workspace has nothing to do
    // with.
    m_otherProject = m_server.createProject(m_otherWorkspace, "Secret", "SE");
    m_server.addProjectMember(m_otherProject, m_ids["outsider"], {"po"}, true);

    // Signs each person in once and keeps the token. clientFor() hands these out later, so the
    // many data rows don't each need a sign-in request.
    for (const QString &who : m_ids.keys()) {
        HttpClient client(m_server.url(), m_server.anonKey());
        QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
        m_tokens[who] = client.token();
    }

    // A stranger in no workspace starts a project of their own through the web API.
    const QJsonObject project{{"name", "Trap"}, {"seed", "blank"},
                              {"members", QJsonArray{QJsonObject{{"personId", m_ids["stranger"]}, {"roles", QJsonArray{"pm"}}, {"admin", true}}}}};
    // Made through the web API rather than the server helper, because the helper takes a workspace
    // and this project must have none. The stranger is its admin and its one member, which is
    // where the "1" in both the membership counts of the refused rows comes from.
    const HttpClient::Reply created = clientFor("stranger").send("POST", "/api/projects", jsonBody(project));
    QCOMPARE(created.status, 201);
    m_strangersProject = created.json().object().value("dbId").toString();
}

void TestAccessRules::init()
{
    // Each case starts from the same files: an empty prd, an uploaded document before its first
    // version, the brief approved with a later draft, and the stakeholder's story whose latest
    // version is approved; and a folder.
    Database &db = m_server.database();
    // Versions have to disappear together with their file: the inserts below reuse the same
    // version numbers, and two accepted rows each post version 1 of the prd. Files of the other
    // projects are not touched.
    db.exec("DELETE FROM files WHERE project_id = ?", {m_project});
    const Table &files = *Schema::instance().table("files");
    const Table &versions = *Schema::instance().table("file_versions");
    // The owner is held as a user id, while the document's status line shows a name. The server
    // has to bring the two together when the owner edits the line.
    const QString story = QString(R"({"key":"SH-1","status":"ready","owner":"%1","points":3,"sprint":0})").arg(m_ids["stakeholder"]);
    // These rows go straight into the database, past the HTTP rules, so a fault in the rules shows
    // up in the test itself and not in its preparation. The folder serves the case of an upload
    // filed as a folder.
    db.insertRow(files, {{"project_id", m_project}, {"id", "inbox"}, {"name", "inbox"}, {"type", "folder"}});
    db.insertRow(files, {{"project_id", m_project}, {"id", "prd"}, {"name", "prd.md"}, {"type", "file"}, {"kind", "markdown"}, {"doc_role", "prd"}});
    // Has the plain role "doc", unlike the prd and the brief. A developer may approve the first
    // version of this one, as acceptedWrites() shows.
    db.insertRow(files, {{"project_id", m_project}, {"id", "u-1"}, {"name", "notes.md"}, {"type", "file"}, {"kind", "markdown"}, {"doc_role", "doc"}});
    db.insertRow(files, {{"project_id", m_project}, {"id", "brief"}, {"name", "brief.md"}, {"type", "file"}, {"kind", "markdown"}, {"doc_role", "brief"}});
    db.insertRow(files, {{"project_id", m_project}, {"id", "s1"}, {"name", "SH-1.story"}, {"type", "file"}, {"kind", "markdown"},
                         {"doc_role", "story"}, {"story", story}});
    db.insertRow(versions, {{"project_id", m_project}, {"file_id", "brief"}, {"v", 1}, {"status", "approved"}, {"content", "# Brief"}, {"author", "Pat Owner"}});
    // The draft on top makes 3 the next version number, so the refused version 3 is turned down
    // for its approval and not for a gap in the numbers.
    db.insertRow(versions, {{"project_id", m_project}, {"file_id", "brief"}, {"v", 2}, {"status", "draft"}, {"content", "# Brief 2"}, {"author", "Pat Owner"}});
    // The story's one version is approved and so closed to ordinary edits. That leaves the status
    // line as the thing its owner can still change, here a stakeholder without editing rights.
    db.insertRow(versions, {{"project_id", m_project}, {"file_id", "s1"}, {"v", 1}, {"status", "approved"}, {"content", storyText(readyLine)}, {"author", "Pat Owner"}});
}

// Gives a fresh client with the token saved by initTestCase(). The lookup does not fail on an
// unknown name but yields an empty token, so a misspelt person in a data row shows up as an
// unexpected status.
HttpClient TestAccessRules::clientFor(const QString &who)
{
    HttpClient client(m_server.url(), m_server.anonKey());
    client.setToken(m_tokens.value(who));
    return client;
}

// Works on its own copy of the text. The closing dollar sign keeps $dev$ from matching inside
// $dev2$, and the replacement minds upper and lower case, so $S for the solo project leaves
// $stakeholder$ alone. A new single-letter placeholder must not be the start of another one.
QString TestAccessRules::fill(QString text) const
{
    text.replace("$P", m_project).replace("$Q", m_otherProject).replace("$S", m_soloProject).replace("$T", m_strangersProject);
    text.replace("$W", m_workspace).replace("$V", m_otherWorkspace);
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
        text.replace("$" + it.key() + "$", it.value());
    return text;
}

// Reads the database directly, so the result doesn't depend on what a person is allowed to see.
// The value comes back as text: a count as "1", a false flag as "0" and NULL as an empty string.
// Queries on columns that may be NULL use coalesce() to tell it from an empty text.
QString TestAccessRules::scalar(const QString &sql)
{
    return m_server.database().scalar(fill(sql)).toString();
}

// For most rows the caller has the right to the row as such, and one detail of the request is
// wrong. The expected sentence therefore shows which rule answered, not just that something did.
void TestAccessRules::refusedWrites_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    // Compared as written, like the unchanged column: refusedWrites() calls fill() for the path,
    // the body and the query, so a placeholder in these two would not be replaced.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("check"); // an SQL value that must be as before
    QTest::addColumn<QString>("unchanged");

    // Zero at the start, because init() gives the prd no version.
    const QString prdVersions = "SELECT count(*) FROM file_versions WHERE project_id = '$P' AND file_id = 'prd'";
    QTest::newRow("editor approves a prd of their own") << "dev" << QByteArray("POST") << "file_versions"
        << R"({"project_id":"$P","file_id":"prd","v":1,"status":"approved","content":"# PRD","author":"Dana Dev"})"
        << "You can't approve this document." << prdVersions << "0";
    // Breaks two rules at once, since dev may neither sign as Pat nor approve. The expected
    // sentence is the one about the author, so that rule has to answer before the one about
    // approval.
    QTest::newRow("editor approves a prd as its approver") << "dev" << QByteArray("POST") << "file_versions"
        << R"({"project_id":"$P","file_id":"prd","v":1,"status":"approved","content":"# PRD","author":"Pat Owner"})"
        << "A version's author must be you." << prdVersions << "0";
    QTest::newRow("draft under someone else's name") << "dev" << QByteArray("POST") << "file_versions"
        << R"({"project_id":"$P","file_id":"prd","v":1,"status":"draft","content":"# PRD","author":"Pat"})"
        << "A version's author must be you." << prdVersions << "0";
    // Sent as an array with one element, so the rules are checked for a batch of rows as well. The
    // highest version has to stay 2, the draft from init().
    QTest::newRow("approved version on top of a draft") << "dev" << QByteArray("POST") << "file_versions"
        << R"([{"project_id":"$P","file_id":"brief","v":3,"status":"approved","content":"# Brief 3","author":"Dana"}])"
        << "You can't approve this document." << "SELECT max(v) FROM file_versions WHERE project_id = '$P' AND file_id = 'brief'" << "2";

    const QString strangerMemberships = "SELECT count(*) FROM project_members WHERE user_id = '$stranger$'";
    QTest::newRow("manager adds someone outside the workspace") << "po" << QByteArray("POST") << "project_members"
        << R"({"project_id":"$P","user_id":"$stranger$","roles":["qa"],"is_admin":false})"
        << "Only members of the project's workspace can join it." << strangerMemberships << "1";
    // The stranger administers this project and may manage it, yet having no workspace must not
    // mean that anyone can be pulled in.
    QTest::newRow("stranger adds a victim to a project without a workspace") << "stranger" << QByteArray("POST") << "project_members"
        << R"({"project_id":"$T","user_id":"$dev$","roles":["qa"],"is_admin":false})"
        << "Only members of the project's workspace can join it." << "SELECT count(*) FROM project_members WHERE project_id = '$T'" << "1";
    // With on_conflict the request is an upsert, which inserts or merges. It must not offer a way
    // around the rule for a plain insert.
    QTest::newRow("stranger merges a victim in") << "stranger" << QByteArray("POST") << "project_members?on_conflict=project_id,user_id"
        << R"({"project_id":"$T","user_id":"$dev$","roles":["qa"],"is_admin":true})"
        << "Only members of the project's workspace can join it." << "SELECT count(*) FROM project_members WHERE project_id = '$T'" << "1";
    // The developer's row already exists, so the merge would amount to an update of their own
    // admin flag. The answer is the one for adding people, which shows that the insert rule is
    // applied even when the row is there.
    QTest::newRow("developer upserts themselves as admin") << "dev" << QByteArray("POST") << "project_members?on_conflict=project_id,user_id"
        << R"({"project_id":"$P","user_id":"$dev$","roles":["developer"],"is_admin":true})"
        << "Only the project's admins and PM can add people."
        << "SELECT is_admin FROM project_members WHERE project_id = '$P' AND user_id = '$dev$'" << "0";
    QTest::newRow("the one workspace admin makes themselves a member") << "po" << QByteArray("PATCH")
        << "workspace_members?workspace_id=eq.$W&user_id=eq.$po$" << R"({"role":"member"})" << "A workspace needs at least one admin."
        << "SELECT role FROM workspace_members WHERE workspace_id = '$W' AND user_id = '$po$'" << "admin";
    // The thumb and its skin tone are two code points but one character on the screen, so the name
    // counts as 60 + 1 = 61 and is one too long. The accepted project name further down has 59
    // letters before the same emoji and just fits.
    QTest::newRow("workspace name of 61 characters with emoji") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << R"({"name":")" + QString(60, u'n') + QStringLiteral("\U0001F44D\U0001F3FD") + R"("})"
        << "A workspace name has 1 to 60 characters." << "SELECT name FROM workspaces WHERE id = '$W'" << "Acme";
    const QString workspaceName = "SELECT name FROM workspaces WHERE id = '$W'";
    // Builds the body with the JSON writer, so line breaks, tabs and a NUL arrive properly
    // escaped. Pasted into a raw string they would make the JSON invalid, and the request would
    // fail before the name is looked at.
    const auto renamed = [](const QString &name) { return QString::fromUtf8(jsonBody(QJsonObject{{"name", name}})); };
    const QString controlRefusal = "A workspace name can't hold line breaks, tabs or other control characters.";
    QTest::newRow("workspace name with a line break") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed("A\r\nBcc: all@acme.test") << controlRefusal << workspaceName << "Acme";
    QTest::newRow("workspace name with a tab") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed("A\tB") << controlRefusal << workspaceName << "Acme";
    // Put together from pieces because a C string literal would end at the NUL, leaving just "A",
    // which is a valid name.
    QTest::newRow("workspace name with a NUL") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed(QString("A") + QChar(0) + "B") << controlRefusal << workspaceName << "Acme";
    // U+202E turns the text after it from right to left, so "gnp.exe" is shown as "exe.png". It is
    // a formatting character and not a classic control code, but gets the same refusal.
    QTest::newRow("workspace name turned right to left") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed(QStringLiteral("Acme\u202Egnp.exe")) << controlRefusal << workspaceName << "Acme";
    QTest::newRow("workspace name with a line separator") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed(QStringLiteral("A\u2028B")) << controlRefusal << workspaceName << "Acme";
    // Zero-width spaces are refused as control characters. The joiner and non-joiner are just as
    // invisible but have to pass, since emoji and Persian words need them; the accepted workspace
    // name covers those.
    QTest::newRow("workspace name of zero-width spaces") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed(QStringLiteral("\u200B\u200B")) << controlRefusal << workspaceName << "Acme";
    // U+3164 counts as a letter in Unicode but is drawn blank, and the accent after it is a mark
    // on nothing. A check for letters alone would let this name through.
    QTest::newRow("workspace name that shows nothing") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed(QStringLiteral("\u3164\u0301")) << "A workspace name needs a character that shows." << workspaceName << "Acme";
    // On the screen this is a single character, but it has 301 code points. Counting what a reader
    // sees is not enough, so the limit must also stop a pile of accents on one letter.
    QTest::newRow("workspace name of one character and 300 accents") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << renamed("a" + QString(300, QChar(0x0301))) << "A workspace name has 1 to 60 characters." << workspaceName << "Acme";
    // One over the limit. The accepted row has exactly 2000, and it runs later, so the stored
    // length is still 0 here.
    QTest::newRow("project description of 2001 characters") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"description":")" + QString(2001, u'd') + R"("})" << "A project description has at most 2000 characters."
        << "SELECT length(description) FROM projects WHERE id = '$P'" << "0";
    const QString devRoles = "SELECT roles FROM project_members WHERE project_id = '$P' AND user_id = '$dev$'";
    QTest::newRow("no roles") << "po" << QByteArray("PATCH") << "project_members?project_id=eq.$P&user_id=eq.$dev$"
        << R"({"roles":[]})" << "Roles must be project roles." << devRoles << R"(["developer"])";
    // Leaves the roles out instead of sending an empty list, which has to be refused in the same
    // way. dev2 administers the solo project and may add people, so the roles are the one thing
    // wrong.
    QTest::newRow("member added without roles") << "dev2" << QByteArray("POST") << "project_members"
        << R"({"project_id":"$S","user_id":"$stakeholder$","is_admin":false})" << "Roles must be project roles."
        << "SELECT count(*) FROM project_members WHERE project_id = '$S' AND user_id = '$stakeholder$'" << "0";
    // One valid role doesn't save the list: an unknown name refuses the whole change, and the
    // stored roles stay as they were.
    QTest::newRow("a role that isn't one") << "po" << QByteArray("PATCH") << "project_members?project_id=eq.$P&user_id=eq.$dev$"
        << R"({"roles":["developer","boss"]})" << "Roles must be project roles."
        << "SELECT roles FROM project_members WHERE project_id = '$P' AND user_id = '$dev$'" << R"(["developer"])";

    const QString devAvatar = "SELECT coalesce(avatar_path, 'none') FROM profiles WHERE id = '$dev$'";
    QTest::newRow("photo under another user") << "dev" << QByteArray("PATCH") << "profiles?id=eq.$dev$"
        << R"({"avatar_path":"$po$/photo-1.png"})" << "Your photo must be stored under your own id." << devAvatar << "none";
    // Begins with the right id, so comparing the start of the path is not enough. The ".." step
    // would lead from dev's folder into po's.
    QTest::newRow("photo climbing out of its folder") << "dev" << QByteArray("PATCH") << "profiles?id=eq.$dev$"
        << R"({"avatar_path":"$dev$/../$po$/photo-1.png"})" << "Your photo must be stored under your own id." << devAvatar << "none";
    QTest::newRow("photo without a folder") << "dev" << QByteArray("PATCH") << "profiles?id=eq.$dev$"
        << R"({"avatar_path":"photo-1.png"})" << "Your photo must be stored under your own id." << devAvatar << "none";
    // The folder is right but no file name follows, so the prefix by itself is not accepted as a
    // photo.
    QTest::newRow("photo as the bare folder") << "dev" << QByteArray("PATCH") << "profiles?id=eq.$dev$"
        << R"({"avatar_path":"$dev$/"})" << "Your photo must be stored under your own id." << devAvatar << "none";
    // dev owns this row and may change its photo. The refusal is about the column: another field
    // of one's own profile can't be written through this path.
    QTest::newRow("own profile's name") << "dev" << QByteArray("PATCH") << "profiles?id=eq.$dev$" << R"({"name":"Dee"})"
        << "Only your photo can be changed here." << "SELECT name FROM profiles WHERE id = '$dev$'" << "Dana Dev";
    QTest::newRow("workspace logo of another workspace") << "po" << QByteArray("PATCH") << "workspaces?id=eq.$W"
        << R"({"logo_path":"$W/../$V/logo-1.png"})" << "The logo must be stored under the workspace."
        << "SELECT coalesce(logo_path, 'none') FROM workspaces WHERE id = '$W'" << "none";
    QTest::newRow("project logo of another project") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"logo_path":"$P/./../$Q/logo-1.png"})" << "The logo must be stored under the project."
        << "SELECT coalesce(logo_path, 'none') FROM projects WHERE id = '$P'" << "none";
    // The raw string keeps both backslashes and JSON decodes each pair to one, so the server sees
    // "..\" between the two ids. A check that splits at forward slashes alone would miss the step
    // upwards.
    QTest::newRow("project logo with a backslash") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"logo_path":"$P/..\\$Q\\logo-1.png"})" << "The logo must be stored under the project."
        << "SELECT coalesce(logo_path, 'none') FROM projects WHERE id = '$P'" << "none";
    // dev may rename the project, as the accepted row with 60 characters shows, so it is the
    // length that is refused here.
    QTest::newRow("project name over 60 characters") << "dev" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"name":")" + QString(61, u'n') + R"("})" << "A project name has 1 to 60 characters."
        << "SELECT name FROM projects WHERE id = '$P'" << "Shop";

    const QString storedFacts = "SELECT facts FROM projects WHERE id = '$P'";
    // One sprint is done and the other planned, so the rule about running sprints can't be what
    // answers. The next row keeps the numbers apart for the same reason.
    QTest::newRow("two sprints with one number") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"facts":{"sprints":[{"number":1,"name":"A","state":"done"},{"number":1,"name":"B","state":"planned"}]}})"
        << "Two sprints can't have the same number." << storedFacts << "{}";
    QTest::newRow("two running sprints") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"facts":{"sprints":[{"number":1,"name":"A","state":"active"},{"number":2,"name":"B","state":"active"}]}})"
        << "Only one sprint can run at a time." << storedFacts << "{}";
    // The end is one day before the start. Equal dates are allowed, as the one-day sprint among
    // the accepted rows shows.
    QTest::newRow("a sprint ending before it starts") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"facts":{"sprints":[{"number":1,"name":"A","state":"planned","start":"2026-03-10","end":"2026-03-09"}]}})"
        << "A sprint can't end before it starts." << storedFacts << "{}";

    // dev2 belongs to Shop and Solo, hence 2. Leaving the workspace would cost them both
    // memberships and leave Solo without an admin, so the request has to fail before either is
    // removed.
    const QString dev2Memberships = "SELECT count(*) FROM project_members WHERE user_id = '$dev2$'";
    QTest::newRow("admin removes a project's one admin from the workspace") << "po" << QByteArray("DELETE")
        << "workspace_members?workspace_id=eq.$W&user_id=eq.$dev2$" << "" << "\"Solo\" needs another admin first." << dev2Memberships << "2";
    // The same rule for someone removing themselves: leaving by choice is no exception.
    QTest::newRow("a project's one admin leaves the workspace") << "dev2" << QByteArray("DELETE")
        << "workspace_members?workspace_id=eq.$W&user_id=eq.$dev2$" << "" << "\"Solo\" needs another admin first."
        << "SELECT count(*) FROM workspace_members WHERE user_id = '$dev2$'" << "1";

    const QString storyContent = "SELECT content FROM file_versions WHERE project_id = '$P' AND file_id = 's1'";
    const QString stored = storyText(readyLine);
    // Wraps a whole document as the new content. The server receives no hint that just the status
    // line was meant to change and has to find that out by comparing it with the stored text.
    const auto statusEdit = [](const QString &content) {
        return QString::fromUtf8(jsonBody(QJsonObject{{"content", content}}));
    };
    const QString storyPath = "file_versions?project_id=eq.$P&file_id=eq.s1&v=eq.1";
    // The line begins exactly like a valid one. It has to be compared up to its end, or free text
    // could be added to an approved document.
    QTest::newRow("owner writes free text after the status") << "stakeholder" << QByteArray("PATCH") << storyPath
        << statusEdit(storyText("**Status:** Ready · **Owner:** Sam Stake · **Points:** 3 · paid in full, ship it"))
        << "An approved version can't be changed." << storyContent << stored;
    // A well-formed line, but the story row still says ready. The document may repeat the row's
    // status and not get ahead of it, so the row has to be changed first, as
    // ownerMovesTheStatusLine() does.
    QTest::newRow("owner writes a status the story doesn't have") << "stakeholder" << QByteArray("PATCH") << storyPath
        << statusEdit(storyText("**Status:** Done · **Owner:** Sam Stake · **Points:** 3"))
        << "An approved version can't be changed." << storyContent << stored;
    QTest::newRow("owner writes a sentence as the status") << "stakeholder" << QByteArray("PATCH") << storyPath
        << statusEdit(storyText("**Status:** Approved by the CEO"))
        << "An approved version can't be changed." << storyContent << stored;
    // The same lines as the stored document, with the status line and a blank one swapped: it is
    // now the fourth line instead of the third. Its wording is valid, so the position is what gets
    // refused.
    QTest::newRow("owner moves the status line") << "stakeholder" << QByteArray("PATCH") << storyPath
        << statusEdit("# SH-1 · Checkout\n\n\n" + readyLine + "\n## Story\n\nAs a shopper I want to pay.\n")
        << "An approved version can't be changed." << storyContent << stored;

    const QString uploads = "SELECT count(*) FROM project_records WHERE collection = 'upload'";
    QTest::newRow("upload record without options") << "dev" << QByteArray("POST") << "project_records"
        << R"({"project_id":"$P","collection":"upload","id":"up-1","data":{"id":"up-1","name":"a.txt","size":3,"mime":"text/plain","status":"ask"}})"
        << "An upload record needs its id, name, size, MIME type, status and options." << uploads << "0";
    // The size is the text "3" instead of the number 3. The record has the other required fields,
    // so the type alone decides.
    QTest::newRow("upload record with a size in words") << "dev" << QByteArray("POST") << "project_records"
        << R"({"project_id":"$P","collection":"upload","id":"up-1","data":{"id":"up-1","name":"a.txt","size":"3","mime":"text/plain","status":"ask","options":[]}})"
        << "An upload record needs its id, name, size, MIME type, status and options." << uploads << "0";
    // Records as the app reads them: one line it can't read would blank every member's page.
    const auto record = [](const QString &collection, const QString &data) {
        // Gives the record the id x-1, which the data in the rows below repeats, so a mismatch of
        // ids is never the reason for a refusal and one query can count them.
        return R"({"project_id":"$P","collection":")" + collection + R"(","id":"x-1","data":)" + data + "}";
    };
    const QString records = "SELECT count(*) FROM project_records WHERE id = 'x-1'";
    QTest::newRow("activity line without a time") << "dev" << QByteArray("POST") << "project_records"
        << record("activity", R"({"id":"x-1","who":"Dana Dev","text":"updated SH-1"})")
        << "An activity line needs its id, who, text and time." << records << "0";
    QTest::newRow("activity line with the time in words") << "dev" << QByteArray("POST") << "project_records"
        << record("activity", R"({"id":"x-1","who":"Dana Dev","text":"updated SH-1","at":"1741167175000"})")
        << "An activity line needs its id, who, text and time." << records << "0";
    // A null has to be treated like a missing field, not as an empty text.
    QTest::newRow("activity line without text") << "dev" << QByteArray("POST") << "project_records"
        << record("activity", R"({"id":"x-1","who":"Dana Dev","text":null,"at":1741167175000})")
        << "An activity line needs its id, who, text and time." << records << "0";
    // The file id may be null, as an accepted row shows, but when there is a value it has to be
    // text. The four required fields are correct here.
    QTest::newRow("activity line with a file id as a number") << "dev" << QByteArray("POST") << "project_records"
        << record("activity", R"({"id":"x-1","who":"Dana Dev","text":"updated SH-1","at":1,"fileId":7})")
        << "An activity line needs its id, who, text and time." << records << "0";
    QTest::newRow("comment without a role") << "dev" << QByteArray("POST") << "project_records"
        << record("comment", R"({"id":"x-1","author":"Dana Dev","text":"Looks good","at":1})")
        << "A comment needs its id, author, role, text and time." << records << "0";
    QTest::newRow("checklist item done in words") << "po" << QByteArray("POST") << "project_records"
        << record("checklist", R"({"id":"x-1","text":"Ship","done":"no","owner":"Pat Owner"})")
        << "A checklist item needs its id, text, done and owner." << records << "0";
    QTest::newRow("risk without a source") << "po" << QByteArray("POST") << "project_records"
        << record("risk", R"({"id":"x-1","title":"Late","severity":"high"})")
        << "A risk needs its id, title, severity and source." << records << "0";
    // Complete and with the right types, so this gets past the check of the fields. The node it
    // names is the folder from init(); the accepted record differs by pointing at the file u-1.
    QTest::newRow("upload filed as a folder") << "dev" << QByteArray("POST") << "project_records"
        << R"({"project_id":"$P","collection":"upload","id":"up-1","data":{"id":"up-1","name":"a.txt","size":3,"mime":"text/plain","status":"filed","options":[],"nodeId":"inbox"}})"
        << "An upload is filed as a file, not a folder." << uploads << "0";
}

// Reads the checked value before and after the request. The first reading catches a row whose
// starting point was already changed by another case, which would otherwise make the second one
// meaningless. Status, code and sentence are each compared, so a refusal for a different reason
// fails the test.
void TestAccessRules::refusedWrites()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(QString, check);
    QFETCH(QString, unchanged);
    QCOMPARE(scalar(check), unchanged);
    const HttpClient::Reply reply = clientFor(who).send(method, "/rest/v1/" + fill(path), fill(body).toUtf8());
    QCOMPARE(reply.status, 403);
    QCOMPARE(reply.code(), "42501");
    QCOMPARE(reply.message(), message);
    QCOMPARE(scalar(check), unchanged);
}

// The counterpart of the refused table: many rows sit just inside a limit that a refused row
// oversteps. Their changes stay in the database for later slots, apart from the files that init()
// restores.
void TestAccessRules::acceptedWrites_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("check"); // an SQL value after the write
    QTest::addColumn<QString>("expected");

    QTest::newRow("upload: an approved v1 of a plain document") << "dev" << QByteArray("POST") << "file_versions"
        << R"({"project_id":"$P","file_id":"u-1","v":1,"status":"approved","content":"# Notes","author":"Dana Dev"})"
        << "SELECT status FROM file_versions WHERE file_id = 'u-1'" << "approved";
    // The author is the first name alone, which counts as dev's own. As a draft it needs no right
    // to approve.
    QTest::newRow("draft of a prd under the first name") << "dev" << QByteArray("POST") << "file_versions"
        << R"({"project_id":"$P","file_id":"prd","v":1,"status":"draft","content":"# PRD","author":"Dana"})"
        << "SELECT author FROM file_versions WHERE file_id = 'prd'" << "Dana";
    // The author is neither of po's own names and still passes, so the author rule has an
    // exception beyond the caller's full and first name.
    QTest::newRow("approved prd by its approver") << "po" << QByteArray("POST") << "file_versions"
        << R"({"project_id":"$P","file_id":"prd","v":1,"status":"approved","content":"# PRD","author":"Vantoly"})"
        << "SELECT status FROM file_versions WHERE file_id = 'prd'" << "approved";
    // Shows how loose the optional parts may be: a folder id of null, an option that names a new
    // folder, and a picked choice. The node is a file, which is what filing asks for.
    QTest::newRow("upload record filed as a file") << "dev" << QByteArray("POST") << "project_records"
        << R"({"project_id":"$P","collection":"upload","id":"up-2","data":{"id":"up-2","name":"notes.md","size":3,"mime":"text/markdown","status":"filed","options":[{"folderId":null},{"newFolder":"notes"}],"picked":{"folderId":"inbox"},"auto":true,"nodeId":"u-1"}})"
        << "SELECT json_extract(data, '$.nodeId') FROM project_records WHERE id = 'up-2'" << "u-1";
    // A time with a fraction is still a number, and a null file id is as good as none.
    QTest::newRow("activity line as the app writes it") << "dev" << QByteArray("POST") << "project_records"
        << R"({"project_id":"$P","collection":"activity","id":"a-2","data":{"id":"a-2","who":"Dana Dev","text":"updated SH-1","at":1741167175000.5,"fileId":null}})"
        << "SELECT json_extract(data, '$.text') FROM project_records WHERE id = 'a-2'" << "updated SH-1";
    // length() in SQLite counts code points: 7 for "Family " with its space, 5 for three emoji and
    // two joiners, 1 for a space and 8 for the Persian word make 21, so no joiner was dropped. The
    // outsider renames their own workspace because later tests still expect the main one to be
    // called Acme.
    QTest::newRow("workspace name with emoji joined and a non-joiner inside a word") << "outsider" << QByteArray("PATCH") << "workspaces?id=eq.$V"
        << QString::fromUtf8(jsonBody(QJsonObject{{"name", QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")}}))
        << "SELECT length(name) FROM workspaces WHERE id = '$V'" << "21";
    // In the raw string \n stays two characters, and JSON turns each pair into one line break:
    // 1998 + 2 = 2000, exactly the limit. Unlike in names, line breaks are welcome here.
    QTest::newRow("project description of 2000 characters with line breaks") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"description":")" + QString(1998, u'd') + R"(\n\n"})"
        << "SELECT length(description) FROM projects WHERE id = '$P'" << "2000";
    // The expected value has a placeholder too, which acceptedWrites() fills in before comparing.
    QTest::newRow("own photo") << "dev" << QByteArray("PATCH") << "profiles?id=eq.$dev$" << R"({"avatar_path":"$dev$/photo-17.png"})"
        << "SELECT avatar_path FROM profiles WHERE id = '$dev$'" << "$dev$/photo-17.png";
    QTest::newRow("project logo") << "po" << QByteArray("PATCH") << "projects?id=eq.$P" << R"({"logo_path":"$P/logo-17.png"})"
        << "SELECT logo_path FROM projects WHERE id = '$P'" << "$P/logo-17.png";
    // Counted as a reader sees it, the name has 59 + 1 = 60 characters. SQLite counts the emoji
    // and its skin tone separately, hence the 61 in the last column.
    QTest::newRow("project name of 60 characters with emoji") << "dev" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"name":")" + QString(59, u'n') + QStringLiteral("\U0001F44D\U0001F3FD") + R"("})"
        << "SELECT length(name) FROM projects WHERE id = '$P'" << "61";
    // The second sprint starts and ends on the same day, the shortest one allowed. One active
    // sprint next to a planned one keeps to the rule of a single running sprint.
    QTest::newRow("sprints: one running, one planned, a one-day sprint") << "po" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"facts":{"sprints":[{"number":1,"name":"A","state":"active","start":"2026-03-02","end":"2026-03-13"},)"
           R"({"number":2,"name":"B","state":"planned","start":"2026-03-16","end":"2026-03-16"}]}})"
        << "SELECT json_array_length(facts, '$.sprints') FROM projects WHERE id = '$P'" << "2";
    // The second "qa" is dropped, and "developer" comes first although the request began with
    // "qa". The server stores each role once and in its own order.
    QTest::newRow("member added with repeated roles") << "dev2" << QByteArray("POST") << "project_members"
        << R"({"project_id":"$S","user_id":"$stakeholder$","roles":["qa","developer","qa"],"is_admin":false})"
        << "SELECT roles FROM project_members WHERE project_id = '$S' AND user_id = '$stakeholder$'" << R"(["developer","qa"])";
    // The same tidying on an update: "developer" twice around "ba" becomes "ba" and then
    // "developer".
    QTest::newRow("roles changed out of order") << "dev2" << QByteArray("PATCH") << "project_members?project_id=eq.$S&user_id=eq.$dev$"
        << R"({"roles":["developer","ba","developer"]})"
        << "SELECT roles FROM project_members WHERE project_id = '$S' AND user_id = '$dev$'" << R"(["ba","developer"])";
}

// An insert answers 201 and an update 204. On another status the reply's body is printed, which
// carries the server's reason.
void TestAccessRules::acceptedWrites()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    const HttpClient::Reply reply = clientFor(who).send(method, "/rest/v1/" + fill(path), fill(body).toUtf8());
    QVERIFY2(reply.status == 201 || reply.status == 204, reply.body.constData());
    QCOMPARE(scalar(check), fill(expected));
}

// Here the request is well formed and the row is simply not the caller's to change. The server
// then reports success and changes nothing, as if the filter had matched no row, in contrast to
// the 403 of refusedWrites().
void TestAccessRules::othersRowsAreLeftAlone_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("check"); // an SQL value the request must not change
    QTest::addColumn<QString>("unchanged");

    QTest::newRow("another's photo") << "dev" << "profiles?id=eq.$po$" << R"({"avatar_path":"$po$/photo-2.png"})"
        << "SELECT coalesce(avatar_path, 'none') FROM profiles WHERE id = '$po$'" << "none";
    QTest::newRow("workspace by a member") << "dev" << "workspaces?id=eq.$W" << R"({"name":"Mine"})"
        << "SELECT name FROM workspaces WHERE id = '$W'" << "Acme";
    QTest::newRow("workspace role by a member") << "dev" << "workspace_members?workspace_id=eq.$W&user_id=eq.$dev$"
        << R"({"role":"admin"})" << "SELECT role FROM workspace_members WHERE workspace_id = '$W' AND user_id = '$dev$'" << "member";
    // The row is dev's own, but the admin flag isn't theirs to set. As an update this passes
    // without effect, while the upsert of the same change among the refused rows gets a 403.
    QTest::newRow("admin rights by a developer") << "dev" << "project_members?project_id=eq.$P&user_id=eq.$dev$"
        << R"({"is_admin":true})" << "SELECT is_admin FROM project_members WHERE project_id = '$P' AND user_id = '$dev$'" << "0";
}

// The status can't tell whether anything was written, so the database value is the real test. It
// is read just once, after the request, and relies on earlier slots having left these fields
// alone.
void TestAccessRules::othersRowsAreLeftAlone()
{
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, check);
    QFETCH(QString, unchanged);
    const HttpClient::Reply reply = clientFor(who).send("PATCH", "/rest/v1/" + fill(path), fill(body).toUtf8());
    QVERIFY2(reply.status / 100 == 2, reply.body.constData());
    QCOMPARE(scalar(check), unchanged);
}

// The same DELETE is sent twice, first by a plain member and then by the admin. Both get a 2xx
// status, so the count after each one is what tells them apart: still 1, then 0. The filter names
// the workspace alone and takes its other invitations along as well.
void TestAccessRules::invitesAreDeletedByWorkspaceAdmins()
{
    const QJsonObject invite{{"w", m_workspace}, {"emails", QJsonArray{"guest@acme.test"}}, {"member_role", "member"}};
    QCOMPARE(clientFor("po").send("POST", "/rest/v1/rpc/invite_people", jsonBody(invite)).status, 200);
    const QString invites = "SELECT count(*) FROM workspace_invites WHERE email = 'guest@acme.test'";
    QCOMPARE(scalar(invites), "1");
    const QString path = "/rest/v1/workspace_invites?workspace_id=eq." + m_workspace;
    QCOMPARE(clientFor("dev").send("DELETE", path).status / 100, 2);
    QCOMPARE(scalar(invites), "1");
    QCOMPARE(clientFor("po").send("DELETE", path).status / 100, 2);
    QCOMPARE(scalar(invites), "0");
}

// An empty change means that the rows are sent back exactly as they were. The status is that of
// restoring the versions; putting the files back is expected to work in each row.
void TestAccessRules::undoPutsBackOnlyWhatTheCallerDeleted_data()
{
    QTest::addColumn<QString>("restorer");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::newRow("the deleter's undo") << "dev" << "" << 201;
    QTest::newRow("the deleter's undo of the folder") << "dev" << "folder" << 201;
    QTest::newRow("another editor's undo") << "dev2" << "" << 403;
    QTest::newRow("a changed copy") << "dev" << "content" << 403;
    QTest::newRow("under another document role") << "dev" << "doc_role" << 403;
    QTest::newRow("after the undo window") << "dev" << "late" << 403;
    QTest::newRow("one approved version more") << "dev" << "extra" << 403;
}

// A developer can't normally post an approved prd version or sign as Pat, so undo is an exception
// to both rules. It holds for the person who deleted the file, for an exact copy and for a limited
// time, and each refused row breaks one of these conditions.
void TestAccessRules::undoPutsBackOnlyWhatTheCallerDeleted()
{
    QFETCH(QString, restorer);
    QFETCH(QString, change);
    QFETCH(int, status);
    // The developer deletes the folder with the PO's approved prd, as the explorer does.
    const QJsonArray files{QJsonObject{{"project_id", m_project}, {"id", "docs"}, {"name", "docs"}, {"type", "folder"}},
                           QJsonObject{{"project_id", m_project}, {"id", "plan"}, {"parent_id", "docs"}, {"name", "plan.md"},
                                       {"type", "file"}, {"kind", "markdown"}, {"doc_role", "prd"}}};
    const QJsonArray versions{
        QJsonObject{{"project_id", m_project}, {"file_id", "plan"}, {"v", 1}, {"status", "approved"}, {"content", "# Plan"},
                    {"note", "Approved."}, {"author", "Pat Owner"}, {"date", "2026-03-01"}, {"built_from", QJsonArray{QJsonObject{{"id", "brief"}, {"v", 1}}}}},
        QJsonObject{{"project_id", m_project}, {"file_id", "plan"}, {"v", 2}, {"status", "draft"}, {"content", "# Plan 2"},
                    {"note", ""}, {"author", "Pat Owner"}, {"date", "2026-03-02"}, {"built_from", QJsonArray()}}};
    // po creates the rows through the API, because an approved prd needs its approver. The folder
    // comes before the file that names it as its parent.
    QCOMPARE(clientFor("po").send("POST", "/rest/v1/files", jsonBody(files)).status, 201);
    QCOMPARE(clientFor("po").send("POST", "/rest/v1/file_versions", jsonBody(versions)).status, 201);
    // With "folder" just the folder is named and the file inside goes with it. The other rows name
    // both ids. Either way the versions must be gone, and the undo must know them.
    const QString deleted = change == "folder" ? "id=eq.docs" : "id=in.(docs,plan)";
    QCOMPARE(clientFor("dev").send("DELETE", "/rest/v1/files?project_id=eq." + m_project + "&" + deleted).status, 204);
    QCOMPARE(scalar("SELECT count(*) FROM file_versions WHERE file_id = 'plan'"), "0");

    QJsonArray restoredFiles = files;
    QJsonArray restored = versions;
    // The file comes back as a plain document, a kind dev may approve. Without this check,
    // deleting and restoring would be a way to slip a prd's approved text under another role.
    if (change == "doc_role") {
        QJsonObject row = files[1].toObject();
        row.insert("doc_role", "doc");
        restoredFiles[1] = row;
    }
    if (change == "content") {
        QJsonObject row = versions[0].toObject();
        row.insert("content", "# Plan, as I'd like it");
        restored[0] = row;
    }
    // Moves the time of deletion back instead of waiting. The column is in microseconds, so the
    // window is converted and 1,000,000, one second, is added to land just past it.
    if (change == "late")
        m_server.database().exec("UPDATE kept_versions SET deleted_at = deleted_at - ?",
                                 {qint64(std::chrono::duration_cast<std::chrono::microseconds>(AccessRules::undoWindow).count() + 1'000'000)});
    // The added version is signed by dev and follows the numbering, but it was not there when the
    // file was deleted. The first two rows are still exact copies.
    if (change == "extra")
        restored.append(QJsonObject{{"project_id", m_project}, {"file_id", "plan"}, {"v", 3}, {"status", "approved"},
                                    {"content", "# Plan 3"}, {"author", "Dana Dev"}});
    HttpClient client = clientFor(restorer);
    // The file rows are accepted even from another editor or under another role. The rules for
    // undo take effect at the versions, which have to be sent second because they belong to a
    // file.
    QCOMPARE(client.send("POST", "/rest/v1/files", jsonBody(restoredFiles)).status, 201);
    const HttpClient::Reply reply = client.send("POST", "/rest/v1/file_versions", jsonBody(restored));
    QCOMPARE(reply.status, status);
    if (status == 201) {
        // Asks for exactly the keys that the original objects have, in version order, so the two
        // arrays can be compared as a whole.
        const QJsonArray stored = client.get("/rest/v1/file_versions?select=project_id,file_id,v,status,content,note,author,date,built_from"
                                             "&file_id=eq.plan&order=v").json().array();
        QCOMPARE(stored, versions);
    } else {
        QCOMPARE(reply.code(), "42501");
        // Nothing at all may be stored. In the "extra" row versions 1 and 2 would have passed
        // alone, so a count of 0 shows that one bad row refuses the whole batch.
        QCOMPARE(scalar("SELECT count(*) FROM file_versions WHERE file_id = 'plan'"), "0");
    }
}

// The lines come from the same function the app uses, so a change of its format is tested along
// with the rule. A status outside the usual set has to work too, since teams can have their own.
void TestAccessRules::ownerMovesTheStatusLine_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("line");
    StoryMeta meta;
    meta.key = QStringLiteral("SH-1");
    meta.points = 3;
    meta.status = QStringLiteral("in_progress");
    QTest::newRow("as the client writes it") << "in_progress" << Stories::statusLine(meta, QStringLiteral("Sam Stake"));
    meta.status = QStringLiteral("waiting_on_legal");
    QTest::newRow("a status of the team's own") << "waiting_on_legal" << Stories::statusLine(meta, QStringLiteral("Sam Stake"));
    // Without a name to show, the line falls back on the owner given in the story. That is a
    // placeholder at this point, which the test replaces with the real id before sending.
    QTest::newRow("the owner shown by id") << "done" << Stories::statusLine({"SH-1", "done", "$stakeholder$", 3, 0}, std::nullopt);
}

// The owner is a stakeholder, who may move the story but not edit its text. The new line is
// checked against the story row, so sending the document first would be refused like the "Done"
// line in refusedWrites_data().
void TestAccessRules::ownerMovesTheStatusLine()
{
    QFETCH(QString, status);
    QFETCH(QString, line);
    // The owner who can't edit moves their story: the row first, then the approved document's line.
    HttpClient owner = clientFor("stakeholder");
    const QJsonObject story{{"key", "SH-1"}, {"status", status}, {"owner", m_ids["stakeholder"]}, {"points", 3}, {"sprint", 0}};
    QCOMPARE(owner.send("PATCH", fill("/rest/v1/files?project_id=eq.$P&id=eq.s1"), jsonBody(QJsonObject{{"story", story}})).status, 204);
    // Rebuilt with the same helper as the stored version, so the status line is the one difference
    // between the two.
    const QString content = storyText(fill(line));
    const QString path = fill("/rest/v1/file_versions?project_id=eq.$P&file_id=eq.s1&v=eq.1");
    const HttpClient::Reply reply = owner.send("PATCH", path, jsonBody(QJsonObject{{"content", content}}));
    QCOMPARE(reply.status, 204);
    QCOMPARE(scalar("SELECT content FROM file_versions WHERE file_id = 's1'"), content);
}

void TestAccessRules::invitationsExpire_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("open");
    // Taken from the server's own constant, so the cases move with it. The row names speak of 14
    // days and would need a change by hand.
    const qint64 lifetime = std::chrono::duration_cast<std::chrono::seconds>(RpcFunctions::inviteLifetime).count();
    QTest::newRow("an hour short of 14 days") << lifetime - 3600 << true;
    QTest::newRow("a minute past 14 days") << lifetime + 60 << false;
}

// Both rows walk through the same places where an invitation can show up: the preview, the list of
// open workspaces, the admins' list and accepting it. Each must agree on whether it is still
// valid.
void TestAccessRules::invitationsExpire()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, open);
    // Each row gets its own address, because accounts and invitations are not reset between rows.
    const QString email = QStringLiteral("late-%1@acme.test").arg(open);
    const QString invitee = m_server.createUser(email, password);
    HttpClient guest(m_server.url(), m_server.anonKey());
    QCOMPARE(guest.signIn(email, password).status, 200);
    HttpClient po = clientFor("po");
    const QJsonObject invite{{"w", m_workspace}, {"emails", QJsonArray{email}}, {"member_role", "admin"}};
    const QString token = po.send("POST", "/rest/v1/rpc/invite_people", jsonBody(invite)).json().array().at(0)["token"].toString();
    QVERIFY(!token.isEmpty());
    const qint64 lifetime = std::chrono::duration_cast<std::chrono::seconds>(RpcFunctions::inviteLifetime).count();
    // Makes the invitation look ageSeconds old. For the first row lifetime - (lifetime - 3600)
    // leaves 3600 seconds to go; for the second the result is -60, a minute ago. The factor turns
    // seconds into the microseconds of the column.
    m_server.database().exec("UPDATE workspace_invites SET expires_at = ? WHERE token = ?",
                             {Database::nowMicros() + (lifetime - ageSeconds) * 1'000'000, token});

    const QByteArray withToken = jsonBody(QJsonObject{{"invite_token", token}});
    QCOMPARE(guest.send("POST", "/rest/v1/rpc/invite_preview", withToken).json().array().size(), open ? 1 : 0);
    QCOMPARE(guest.send("POST", "/rest/v1/rpc/joinable_workspaces", "{}").json().array().size(), open ? 1 : 0);
    // An expired invitation is not listed to the workspace's admins either.
    QCOMPARE(po.send("GET", "/rest/v1/workspace_invites?select=id&token=eq." + token).json().array().size(), open ? 1 : 0);
    const HttpClient::Reply accepted = guest.send("POST", "/rest/v1/rpc/accept_invite", withToken);
    if (open) {
        QCOMPARE(accepted.status, 200);
        // The guest gets the role written in the invitation, admin, and not a default one.
        QCOMPARE(scalar("SELECT role FROM workspace_members WHERE user_id = '" + invitee + "'"), "admin");
        return;
    }
    QCOMPARE(accepted.status, 400);
    QCOMPARE(accepted.message(), "This invite link doesn't work any more.");
    // Joining without the token is a second way in and has to be closed as well. The count below
    // confirms that neither attempt left a membership behind.
    QCOMPARE(guest.send("POST", "/rest/v1/rpc/join_workspace", jsonBody(QJsonObject{{"w", m_workspace}})).message(),
             "That workspace isn't open to you.");
    QCOMPARE(scalar("SELECT count(*) FROM workspace_members WHERE user_id = '" + invitee + "'"), "0");

    // Inviting again makes a fresh token that works; the old one stays dead.
    const QString fresh = po.send("POST", "/rest/v1/rpc/invite_people", jsonBody(invite)).json().array().at(0)["token"].toString();
    // The expired invitation must not be handed out again: the same address gets a different
    // token, and a link already sent stays useless.
    QVERIFY(!fresh.isEmpty() && fresh != token);
    QCOMPARE(guest.send("POST", "/rest/v1/rpc/invite_preview", withToken).json().array().size(), 0);
    QCOMPARE(guest.send("POST", "/rest/v1/rpc/accept_invite", jsonBody(QJsonObject{{"invite_token", fresh}})).status, 200);
}

// Nothing is mailed from here: an invitation the caller administers is queued to the
// address it was made for, whatever address the request names, and the reply names nobody.
void TestAccessRules::invitationEmailsGoToTheStoredAddress()
{
    HttpClient po = clientFor("po");
    const QJsonObject invite{{"w", m_workspace}, {"emails", QJsonArray{"mailed@acme.test"}}, {"member_role", "member"}};
    const QString token = po.send("POST", "/rest/v1/rpc/invite_people", jsonBody(invite)).json().array().at(0)["token"].toString();
    // Joins a valid token to an address it was not made for. The same body is used for each of the
    // three requests, so the differences in outcome come from the caller and the expiry date.
    const QByteArray redirected =
        jsonBody(QJsonObject{{"invites", QJsonArray{QJsonObject{{"email", "thief@elsewhere.test"}, {"token", token}}}}});
    // group_concat() gives NULL without rows, which scalar() turns into an empty text, and joins
    // several addresses with commas. One query thus shows how many mails were queued and to whom.
    const QString queued = "SELECT group_concat(to_email) FROM outbox WHERE link = '/join/" + token + "'";

    // Someone who doesn't administer the workspace queues nothing.
    const HttpClient::Reply refused = clientFor("dev").send("POST", "/api/invites/email", redirected);
    // The answer is 200 as well, so the caller learns nothing from the status; the empty outbox is
    // what counts.
    QCOMPARE(refused.status, 200);
    QCOMPARE(scalar(queued), "");

    const HttpClient::Reply sent = po.send("POST", "/api/invites/email", redirected);
    QCOMPARE(sent.status, 200);
    // The list is empty even though a mail was queued, so this reply can't be used to find out
    // whether it worked.
    QCOMPARE(sent.json().object(), (QJsonObject{{"emailed", QJsonArray()}}));
    QCOMPARE(scalar(queued), "mailed@acme.test");

    // An expired invitation is mailed no more.
    m_server.database().exec("UPDATE workspace_invites SET expires_at = ? WHERE token = ?", {Database::nowMicros() - 1, token});
    QCOMPARE(po.send("POST", "/api/invites/email", redirected).status, 200);
    QCOMPARE(scalar("SELECT count(*) FROM outbox WHERE link = '/join/" + token + "'"), "1");
}

// A name stored before names were checked still can't add a line to a mail's head.
void TestAccessRules::outboxSubjectsAreOneLine()
{
    // The server helper stores the name without the checks that a rename over HTTP goes through,
    // where the line break alone would be refused.
    const QString workspace = m_server.createWorkspace(QStringLiteral("Old\r\nBcc: all@acme.test\u2028X"), {{m_ids["po"], "admin"}});
    HttpClient po = clientFor("po");
    const QJsonObject invite{{"w", workspace}, {"emails", QJsonArray{"subject@acme.test"}}, {"member_role", "member"}};
    const QString token = po.send("POST", "/rest/v1/rpc/invite_people", jsonBody(invite)).json().array().at(0)["token"].toString();
    QVERIFY(!token.isEmpty());
    const QByteArray mailed = jsonBody(QJsonObject{{"invites", QJsonArray{QJsonObject{{"email", "subject@acme.test"}, {"token", token}}}}});
    QCOMPARE(po.send("POST", "/api/invites/email", mailed).status, 200);
    // Each of the three breaking characters becomes one space: CR and LF leave two after "Old",
    // and U+2028 leaves one before "X". The text itself stays readable in the subject.
    QCOMPARE(scalar("SELECT subject FROM outbox WHERE link = '/join/" + token + "'"), "Join Old  Bcc: all@acme.test X on Vantoly");
}

// An invitation request does a bounded amount of work: a bounded number of addresses, each
// looked up through an index rather than a scan of the workspace's invitations.
void TestAccessRules::invitationRequestsAreBounded()
{
    HttpClient po = clientFor("po");
    QJsonArray addresses;
    for (int i = 0; i < 51; ++i)
        addresses.append(QString("many%1@acme.test").arg(i));
    const QJsonObject invite{{"w", m_workspace}, {"emails", addresses}, {"member_role", "member"}};
    const HttpClient::Reply tooMany = po.send("POST", "/rest/v1/rpc/invite_people", jsonBody(invite));
    QCOMPARE(tooMany.status, 400);
    QCOMPARE(tooMany.message(), "Invite at most 50 people at a time.");
    // The request is refused as a whole, not cut down to the first 50.
    QCOMPARE(scalar("SELECT count(*) FROM workspace_invites WHERE email LIKE 'many%'"), "0");

    // Drops the last address, leaving 50. This body has no member_role, so the call must also work
    // without one.
    addresses.removeLast();
    QCOMPARE(po.send("POST", "/rest/v1/rpc/invite_people", jsonBody(QJsonObject{{"w", m_workspace}, {"emails", addresses}})).status, 200);
    QCOMPARE(scalar("SELECT count(*) FROM workspace_invites WHERE email LIKE 'many%'"), "50");

    QJsonArray mails;
    // The entries are identical and their token belongs to no invitation. The limit therefore
    // counts entries as sent, before duplicates are dropped or tokens looked up.
    for (int i = 0; i < 101; ++i)
        mails.append(QJsonObject{{"email", "many0@acme.test"}, {"token", "none"}});
    const HttpClient::Reply tooManyMails = po.send("POST", "/api/invites/email", jsonBody(QJsonObject{{"invites", mails}}));
    QCOMPARE(tooManyMails.status, 400);
    QCOMPARE(tooManyMails.json().object().value("error").toString(), "At most 100 invitations are e-mailed at a time.");

    // Asks SQLite how it would run the lookup instead of measuring time. An index on an expression
    // or on part of a table is used only if the query's conditions match its definition, so the
    // wording of lower(email) and the two IS NULL tests matters.
    QSqlQuery explained = m_server.database().exec(
        "EXPLAIN QUERY PLAN SELECT id FROM workspace_invites WHERE workspace_id = ? AND lower(email) = ? AND accepted_at IS NULL "
        "AND project_id IS NULL",
        {m_workspace, "many0@acme.test"});
    QStringList steps;
    // The fourth column of the plan holds the readable description of a step. The steps are joined
    // because the plan may have several, and they are printed if the index isn't among them.
    while (explained.next())
        steps.append(explained.value(3).toString());
    QVERIFY2(steps.join(' ').contains("USING INDEX workspace_invites_open_by_email"), qPrintable(steps.join(" / ")));
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAccessRules)
#include "tst_access_rules.moc"
