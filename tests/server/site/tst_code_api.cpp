/*
 * Drives the coding API of a LocalServer over HTTP as seven signed-in users and compares the
 * replies with the rows in its database. initTestCase() builds one project for the whole run, and
 * init() clears the sessions and switches coding on before each case. Sessions come about in two
 * ways: start() asks the API, while seeded() writes a row in the wanted status. A session that
 * gets to run here ends as failed with CodeRunner::noDevBox, and only after the event loop has
 * turned, so cases poll for that status with QTRY_COMPARE.
 */
#include "coding/code_api.h"
#include "coding/code_runner.h"
#include "database/database.h"
#include "http_client.h"
#include "local_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Server;

namespace {

const QString password = QStringLiteral("correct horse 42");
// Stored with the connector in initTestCase(), and searched for in replies and log lines by
// secretsStayOut().
const QString secretToken = QStringLiteral("ghp_s3cret-token-value");

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const Table &sessionTable()
{
    return *Schema::instance().table("code_sessions");
}

// A step without text still adds an empty string, so the list is as long as the session's steps.
QStringList stepTexts(const QJsonObject &session)
{
    QStringList texts;
    for (const QJsonValue &step : session.value("steps").toArray())
        texts.append(step.toObject().value("t").toString());
    return texts;
}

//! Every message logged while it lives.
class LogCapture
{
public:
    // The previous handler isn't called, so captured messages don't reach the test output until
    // the destructor puts it back.
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function as handler, with no object to pass along. The lines
    // outlive the capture, so they can be read after its scope ends and must be cleared before the
    // next use.
    static inline QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines.append(message); }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestCodeApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before all cases. init() runs before every case, and for those with
    // data before every row.
    void initTestCase();
    void init();
    void names_data();
    void names();
    void refusals_data();
    void refusals();
    void runnerQueuesAtThePlansLimit();
    void messages();
    void messagesWaitTheirTurnAndStepsAreBounded();
    void oneLiveSessionPerStory();
    void failuresKeepSpentCredits();
    void startUpEndsInterruptedSessions();
    void switchingOffStopsLiveSessions();
    void repositories();
    void secretsStayOut();

private:
    HttpClient clientFor(const QString &who);
    HttpClient::Reply post(const QString &who, const QString &path, const QJsonObject &body);
    HttpClient::Reply settings(const QString &who, bool enabled, const QJsonValue &repo = "acme/shop",
                               const QJsonValue &baseBranch = QJsonValue::Null);
    QJsonObject start(const QString &who);
    // Reads the stored row from the database rather than asking the API, so it shows what was
    // really saved.
    QJsonObject session(const QString &id);
    //! Moves every message sent so far a second back, as if the sender had waited.
    void letASecondPass();
    //! A session of \a who put straight into the table with \a status.
    QString seeded(const QString &who, const QString &status, const QJsonObject &extra = {});

    // Declared before the server so that it is destroyed after it: the directory is removed only
    // once the server object is gone.
    QTemporaryDir m_dir;
    LocalServer m_server;
    // Keyed by the short names that initTestCase() creates, such as "dev" or "lead", as is
    // m_tokens.
    QHash<QString, QString> m_ids;
    QHash<QString, QByteArray> m_tokens;
    QString m_project;
    QString m_connector;
};

void TestCodeApi::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    for (const QString who : {"dev", "dev2", "lead", "qa", "pm", "admin", "outsider"})
        m_ids[who] = m_server.createUser(who + "@acme.test", password, {who, {}, {}, {}, "Title"});
    // All seven users join the workspace, the outsider included. What makes that one an outsider
    // is that no addProjectMember() call follows for it.
    QList<std::pair<QString, QString>> members;
    for (const QString &id : std::as_const(m_ids))
        members.append({id, "member"});
    m_project = m_server.createProject(m_server.createWorkspace("Acme", members, "team"), "Shop", "SH");
    m_server.addProjectMember(m_project, m_ids["dev"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["dev2"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["lead"], {"tech-lead"});
    m_server.addProjectMember(m_project, m_ids["qa"], {"qa"});
    m_server.addProjectMember(m_project, m_ids["pm"], {"pm"});
    // This user may set up coding but not start a session. refusals_data() relies on both:
    // starting gives 403, while settings with an unknown size give 400 and not 403.
    m_server.addProjectMember(m_project, m_ids["admin"], {"stakeholder"}, true);
    // Each user signs in once, and clientFor() reuses the token for all later requests.
    for (const QString &who : m_ids.keys()) {
        HttpClient client(m_server.url(), m_server.anonKey());
        QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
        m_tokens[who] = client.token();
    }
    Database &db = m_server.database();
    db.insertRow(*Schema::instance().table("files"),
                 {{"project_id", m_project}, {"id", "s1"}, {"name", "SH-1-tier.story"}, {"type", "file"}, {"kind", "markdown"},
                  {"story", R"({"key":"SH-1","status":"ready"})"}});
    db.insertRow(*Schema::instance().table("files"),
                 {{"project_id", m_project}, {"id", "s2"}, {"name", "SH-2-badges.story"}, {"type", "file"}, {"kind", "markdown"},
                  {"story", R"({"key":"SH-2","status":"ready"})"}});
    // A file of the project without a story value, which a session must refuse to build.
    db.insertRow(*Schema::instance().table("files"),
                 {{"project_id", m_project}, {"id", "doc"}, {"name", "notes.md"}, {"type", "file"}, {"kind", "markdown"}});
    const HttpClient::Reply added = post("pm", "/api/connectors",
                                         {{"projectId", m_project}, {"provider", "github"}, {"returnTo", "/p/acme/shop"},
                                          {"token", secretToken}});
    QCOMPARE(added.status, 201);
    m_connector = added.json().object().value("id").toString();
    // Valid and invalid names, parted by a comma, spaces and a line break: the raw string hands \n
    // to the JSON parser as an escape. repositories() expects just acme/shop and acme/site from
    // it.
    db.updateRow(*Schema::instance().table("project_connectors"), {{"id", m_connector}},
                 {{"settings", R"({"repos":"acme/shop, -bad/x acme/site\nnot a repo"})"}});
}

void TestCodeApi::init()
{
    // Each case starts with coding on and no sessions.
    m_server.database().exec("DELETE FROM code_sessions");
    // Also undoes what a case changed in the settings: switchingOffStopsLiveSessions() leaves
    // coding off, with no repository and another base branch.
    QCOMPARE(settings("pm", true).status, 200);
}

// A new client for each call, so no request carries over the token of another user.
HttpClient TestCodeApi::clientFor(const QString &who)
{
    HttpClient client(m_server.url(), m_server.anonKey());
    client.setToken(m_tokens.value(who));
    return client;
}

HttpClient::Reply TestCodeApi::post(const QString &who, const QString &path, const QJsonObject &body)
{
    return clientFor(who).send("POST", path, compact(body));
}

HttpClient::Reply TestCodeApi::settings(const QString &who, bool enabled, const QJsonValue &repo, const QJsonValue &baseBranch)
{
    return post(who, "/api/code/settings",
                {{"projectId", m_project}, {"enabled", enabled}, {"connectorId", m_connector}, {"repo", repo},
                 {"baseBranch", baseBranch}, {"size", "medium"}});
}

// Sends a key that isn't the story's and a title with punctuation, so that
// runnerQueuesAtThePlansLimit() can check what the server makes of them. A refusal is logged and
// gives an empty object, so the caller's comparison fails with the reason in the output.
QJsonObject TestCodeApi::start(const QString &who)
{
    const HttpClient::Reply reply = post(who, "/api/code/sessions",
                                         {{"projectId", m_project}, {"fileId", "s1"}, {"key", "XX-9"}, {"title", "Tier editor!"},
                                          {"cap", 1500}});
    if (reply.status != 200)
        qWarning() << reply.status << reply.body;
    return reply.json().object().value("session").toObject();
}

QJsonObject TestCodeApi::session(const QString &id)
{
    return m_server.database().rowJson(sessionTable(), {{"id", id}});
}

// Goes past the API and its checks, so a case can have two live sessions on one story or a status
// that no request leads to here.
QString TestCodeApi::seeded(const QString &who, const QString &status, const QJsonObject &extra)
{
    SqlRow row{{"project_id", m_project}, {"file_id", "s1"}, {"story_key", "SH-1"}, {"title", "Tier"}, {"branch", "vantoly/SH-1"},
               {"requested_by", m_ids.value(who)}, {"status", status}, {"cap_credits", 500}};
    // Inserted after the defaults, so a value in extra replaces the default of that name:
    // {"file_id", "s2"} moves the session to the other story, though its story_key stays SH-1.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value().toVariant());
    return m_server.database().insertRow(sessionTable(), row).value("id").toString();
}

void TestCodeApi::letASecondPass()
{
    // 1000000 units of created_at make the one second. Messages sent earlier are moved at least as
    // often as later ones, so sorting by created_at still gives the order of sending.
    m_server.database().exec("UPDATE code_messages SET created_at = created_at - 1000000");
}

// The two checks are independent: "a/b/c" is a branch but no repository, and "x/.y" is a
// repository but no branch, since git refuses a path part that starts with a dot.
void TestCodeApi::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("repo");
    QTest::addColumn<bool>("branch");
    QTest::newRow("plain") << "acme/shop" << true << true;
    QTest::newRow("dots and hyphens") << "ac-me/shop.v2" << true << true;
    QTest::newRow("leading hyphen") << "-acme/shop" << false << false;
    QTest::newRow("leading dot") << ".acme/shop" << false << false;
    QTest::newRow("three parts") << "a/b/c" << false << true;
    QTest::newRow("space") << "a b/c" << false << false;
    QTest::newRow("semicolon") << "a/b;rm" << false << true;
    // Repository names are limited to ASCII, while git takes other letters in a branch name.
    QTest::newRow("non-ASCII") << "acmé/shop" << false << true;
    QTest::newRow("branch main") << "main" << false << true;
    QTest::newRow("double dot") << "a..b" << false << false;
    // On a git command line a name with a leading hyphen would be read as an option.
    QTest::newRow("option") << "-main" << false << false;
    // Git keeps this ending for the lock files it writes beside its refs.
    QTest::newRow("lock") << "main.lock" << false << false;
    // In a regular expression "$" also matches before a final line break, so a pattern anchored
    // that way would accept this name.
    QTest::newRow("line break") << "main\n" << false << false;
    // "@{" starts git's notation for reflog entries, so it can't be part of a branch name.
    QTest::newRow("reflog") << "a@{1}" << false << false;
    QTest::newRow("hidden part") << "x/.y" << true << false;
}

void TestCodeApi::names()
{
    QFETCH(QString, text);
    QTEST(CodeApi::isRepoName(text), "repo");
    QTEST(CodeApi::isRefName(text), "branch");
}

// Qt Test fills these rows after initTestCase(), so the ids of the project and the connector are
// known by then.
void TestCodeApi::refusals_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // A request that is valid but for the fields in over, which replace those of the same name.
    // Each row is thus wrong in one respect, and the expected error has a single cause.
    const auto startBody = [this](const QJsonObject &over) {
        QJsonObject body{{"projectId", m_project}, {"fileId", "s1"}, {"key", "SH-1"}, {"title", "Tier"}, {"cap", 1500}};
        for (auto it = over.begin(); it != over.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    };
    const auto settingsBody = [this](const QJsonObject &over) {
        QJsonObject body{{"projectId", m_project}, {"enabled", true}, {"connectorId", m_connector}, {"repo", "acme/shop"},
                         {"baseBranch", QJsonValue::Null}, {"size", "small"}};
        for (auto it = over.begin(); it != over.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    };
    const QString onlyBuilders = "Only developers and the tech lead can have Vantoly build a story.";
    QTest::newRow("QA starts") << "qa" << "/api/code/sessions" << startBody({}) << 403 << onlyBuilders;
    QTest::newRow("admin without role starts") << "admin" << "/api/code/sessions" << startBody({}) << 403 << onlyBuilders;
    // Someone outside the project gets 404 and not 403, so the reply doesn't confirm that the
    // project is there.
    QTest::newRow("outsider starts") << "outsider" << "/api/code/sessions" << startBody({}) << 404 << "That project doesn't exist.";
    // One below the limit. The limit itself is accepted, as oneLiveSessionPerStory() shows with a
    // cap of 100.
    QTest::newRow("cap 99") << "dev" << "/api/code/sessions" << startBody({{"cap", 99}}) << 400
                            << "The credit limit must be a whole number of at least 100.";
    // The amount would do, but a number sent as text is refused and not converted.
    QTest::newRow("cap as text") << "dev" << "/api/code/sessions" << startBody({{"cap", "1500"}}) << 400
                                 << "The credit limit must be a whole number of at least 100.";
    QTest::newRow("not a story") << "dev" << "/api/code/sessions" << startBody({{"fileId", "doc"}}) << 400
                                 << "That isn't a story of this project.";
    QTest::newRow("developer sets up") << "dev" << "/api/code/settings" << settingsBody({}) << 403
                                       << "Only the project's admins, the PM and the tech lead set up coding.";
    QTest::newRow("QA sets up") << "qa" << "/api/code/settings" << settingsBody({}) << 403
                                << "Only the project's admins, the PM and the tech lead set up coding.";
    QTest::newRow("bad repo") << "pm" << "/api/code/settings" << settingsBody({{"repo", "../etc"}}) << 400
                              << "Write the repository as owner/name.";
    // The tech lead may change settings, so this gets as far as the check of the name and gives
    // 400, where a developer is turned away with 403.
    QTest::newRow("repo as option") << "lead" << "/api/code/settings" << settingsBody({{"repo", "-u/x"}}) << 400
                                    << "Write the repository as owner/name.";
    QTest::newRow("bad branch") << "pm" << "/api/code/settings" << settingsBody({{"baseBranch", "main --force"}}) << 400
                                << "That isn't a branch name git accepts.";
    // Refused only because coding is being switched on: switchingOffStopsLiveSessions() sends no
    // repository either and gets 200.
    QTest::newRow("on without repo") << "pm" << "/api/code/settings" << settingsBody({{"repo", QJsonValue::Null}}) << 400
                                     << "Coding needs a repository connection and a repository.";
    QTest::newRow("unknown size") << "admin" << "/api/code/settings" << settingsBody({{"size", "huge"}}) << 400
                                  << "There's no dev box of that size.";
    // Well formed as an id, but not that of the project's connector.
    QTest::newRow("foreign connector") << "pm" << "/api/code/settings"
                                       << settingsBody({{"connectorId", "00000000-0000-4000-8000-000000000000"}}) << 400
                                       << "That connection can't hold the project's repository.";
}

void TestCodeApi::refusals()
{
    QFETCH(QString, who);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    const HttpClient::Reply reply = post(who, path, body);
    QTEST(reply.status, "status");
    QTEST(reply.json().object().value("error").toString(), "error");
    // init() has emptied the table before this row, so zero means that the refused request left no
    // session behind.
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM code_sessions").toInt(), 0);
}

void TestCodeApi::runnerQueuesAtThePlansLimit()
{
    // The workspace is on "team": two run at once. Two hold the slots, so a third waits.
    const QString working = seeded("dev2", "working", {{"file_id", "s2"}});
    // A session waiting for an answer holds its slot as a working one does. Both are on s2,
    // because a live session on s1 would make start() fail with 409 before the limit came into
    // play.
    seeded("lead", "asking", {{"question", "Which?"}, {"file_id", "s2"}});
    const QJsonObject queued = start("dev");
    QCOMPARE(queued.value("status"), "queued");
    QCOMPARE(stepTexts(queued), QStringList{"Queued"});
    // Built from the story's key and the title "Tier editor!", put in lower case with a hyphen for
    // the space and without the exclamation mark.
    QCOMPARE(queued.value("branch"), "vantoly/SH-1-tier-editor");
    // The key comes from the stored story: the request said XX-9.
    QCOMPARE(queued.value("story_key"), "SH-1");
    QCOMPARE(queued.value("repo"), "acme/shop");
    QCOMPARE(queued.value("requested_by"), m_ids["dev"]);
    QCOMPARE(queued.value("cap_credits"), 1500);

    // A freed slot starts the oldest queued session, which ends failed, honestly.
    QCOMPARE(post("dev2", "/api/code/sessions/" + working, {{"kind", "stop"}, {"text", ""}}).status, 200);
    const QString id = queued.value("id").toString();
    // Nothing but the stop above sets the queued session going, and it runs from the event loop,
    // so its end has to be polled for.
    QTRY_COMPARE(session(id).value("status").toString(), "failed");
    const QJsonObject ended = session(id);
    QCOMPARE(ended.value("error"), CodeRunner::noDevBox);
    QCOMPARE(ended.value("spent_credits"), 0);
    QVERIFY(ended.value("finished_at").isString());
    // The steps keep the order in which the session passed through them, and the error is repeated
    // as the last one.
    QCOMPARE(stepTexts(ended), (QStringList{"Queued", "Starting the dev box", "Getting the repository ready", CodeRunner::noDevBox}));
    QCOMPARE(m_server.database().rowJson(*Schema::instance().table("project_code"), {{"project_id", m_project}}).value("box_state"),
             "off");

    // With a slot free, a new session starts at once.
    m_server.database().exec("DELETE FROM code_sessions WHERE status = 'asking'");
    // The earlier session on s1 has failed and so no longer blocks the story. The status is taken
    // from the reply itself, before the runner has gone on to fail this one too.
    QCOMPARE(start("lead").value("status"), "starting");
}

void TestCodeApi::messages()
{
    const QString asking = seeded("dev", "asking", {{"question", "Which tiers?"}});
    const QString path = "/api/code/sessions/" + asking;
    // Another developer may not steer; the tech lead may.
    HttpClient::Reply reply = post("dev2", path, {{"kind", "instruction"}, {"text", "Use three tiers"}});
    QCOMPARE(reply.status, 403);
    QCOMPARE(reply.json().object().value("error"), "Only the person who started this session or the tech lead can steer it.");
    // As with projects, someone from outside is told that there is nothing here, while dev2, a
    // member, got 403.
    QCOMPARE(post("outsider", path, {{"kind", "stop"}, {"text", ""}}).status, 404);
    QCOMPARE(post("dev", path, {{"kind", "hurry"}, {"text", "x"}}).status, 400);
    // Text of blanks counts as empty. An answer needs text, while the stop requests in this case
    // are accepted without any.
    QCOMPARE(post("dev", path, {{"kind", "answer"}, {"text", "  "}}).status, 400);

    reply = post("lead", path, {{"kind", "instruction"}, {"text", "Use three tiers"}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(stepTexts(reply.json().object().value("session").toObject()).last(), "Instruction: Use three tiers");
    // Needed although someone else writes next: the wait applies to the session and not to the
    // sender, as messagesWaitTheirTurnAndStepsAreBounded() shows.
    letASecondPass();
    reply = post("dev", path, {{"kind", "answer"}, {"text", " Gold and silver "}});
    QCOMPARE(reply.status, 200);
    const QJsonObject answered = reply.json().object().value("session").toObject();
    // The answer sets the session working again and clears the question.
    QCOMPARE(answered.value("status"), "working");
    QVERIFY(answered.value("question").isNull());
    letASecondPass();
    // No question is open any more, so a second answer conflicts. The second let pass before it
    // makes sure that the refusal isn't the 429 for writing too soon.
    QCOMPARE(post("dev", path, {{"kind", "answer"}, {"text", "again"}}).status, 409);
    QTRY_COMPARE(session(asking).value("status").toString(), "failed");

    // A failed session carries on when told what to do next, and fails again here.
    letASecondPass();
    reply = post("dev", path, {{"kind", "instruction"}, {"text", "Try again"}});
    QCOMPARE(reply.status, 200);
    // Checks for any live status instead of a fixed one. The old error must be gone as well, so
    // that it can't be taken for a failure of the new run.
    QVERIFY(CodeRunner::isLive(reply.json().object().value("session").toObject().value("status").toString()));
    QVERIFY(reply.json().object().value("session").toObject().value("error").isNull());
    QTRY_COMPARE(session(asking).value("status").toString(), "failed");

    const QString draft = seeded("dev", "pr_open", {{"pr_number", 4}});
    reply = post("dev", "/api/code/sessions/" + draft, {{"kind", "instruction"}, {"text", "Rename it"}});
    // The instruction is accepted, but the session stays with its draft, and a step tells the user
    // that nothing was changed.
    QCOMPARE(reply.json().object().value("session").toObject().value("status"), "pr_open");
    QVERIFY(stepTexts(session(draft)).last().startsWith("Nothing can be changed on the draft"));

    // Merged is final, whereas a failed session takes another instruction and runs again.
    const QString merged = seeded("dev", "merged");
    reply = post("lead", "/api/code/sessions/" + merged, {{"kind", "instruction"}, {"text", "More"}});
    QCOMPARE(reply.status, 409);
    QCOMPARE(reply.json().object().value("error"), "This session has ended.");

    const QString working = seeded("dev", "working");
    reply = post("dev", "/api/code/sessions/" + working, {{"kind", "stop"}, {"text", ""}});
    QCOMPARE(reply.json().object().value("session").toObject().value("status"), "stopped");
    QVERIFY(session(working).value("finished_at").isString());
    // A stopped session has ended, so a second stop is a conflict and not a silent success.
    QCOMPARE(post("dev", "/api/code/sessions/" + working, {{"kind", "stop"}, {"text", ""}}).status, 409);

    // Accepted messages are kept, refused ones are not.
    QSqlQuery kinds = m_server.database().exec("SELECT kind FROM code_messages WHERE session_id = ? ORDER BY created_at", {asking});
    QStringList kept;
    while (kinds.next())
        kept.append(kinds.value(0).toString());
    // Four messages on this session's path came to nothing after the outsider's stop or dev2's
    // refusal: an unknown kind, a blank answer and the repeated answer among them. The three
    // accepted ones remain, in the order of sending.
    QCOMPARE(kept, (QStringList{"instruction", "answer", "instruction"}));
}

void TestCodeApi::messagesWaitTheirTurnAndStepsAreBounded()
{
    // Starts with the list exactly full, so that the next step has to push one out.
    QJsonArray steps;
    for (int i = 0; i < CodeRunner::maxSteps; ++i)
        steps.append(QJsonObject{{"t", QString("step %1").arg(i)}, {"at", "2026-03-05T09:32:55.123+00:00"}});
    // The column takes the steps as JSON text, so the array is written out first.
    const QString working = seeded("dev", "working", {{"steps", QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))}});
    const QString path = "/api/code/sessions/" + working;

    HttpClient::Reply reply = post("dev", path, {{"kind", "instruction"}, {"text", "Add a test"}});
    QCOMPARE(reply.status, 200);
    QStringList texts = stepTexts(session(working));
    QCOMPARE(texts.size(), CodeRunner::maxSteps);
    // The oldest step, "step 0", made room for the new one, and the size stayed at
    // CodeRunner::maxSteps.
    QCOMPARE(texts.first(), "step 1");
    QCOMPARE(texts.last(), "Instruction: Add a test");

    // The next message within the second is refused and not kept; a stop is never held back.
    reply = post("lead", path, {{"kind", "instruction"}, {"text", "And another"}});
    QCOMPARE(reply.status, 429);
    QCOMPARE(reply.json().object().value("error"), "Wait a moment before the next message.");
    // The refused message left no step in the session either.
    QCOMPARE(stepTexts(session(working)).last(), "Instruction: Add a test");
    letASecondPass();
    QCOMPARE(post("lead", path, {{"kind", "instruction"}, {"text", "And another"}}).status, 200);
    // Sent straight after an accepted instruction, where another instruction would get 429.
    QCOMPARE(post("dev", path, {{"kind", "stop"}, {"text", ""}}).status, 200);
    // Two instructions and the stop. The one refused with 429 isn't stored.
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM code_messages WHERE session_id = ?", {working}).toInt(), 3);
}

void TestCodeApi::oneLiveSessionPerStory()
{
    // The session belongs to dev2 and the request comes from dev, so the case shows that the limit
    // is per story and not per person.
    const QString working = seeded("dev2", "working");
    const HttpClient::Reply refused = post("dev", "/api/code/sessions",
                                           {{"projectId", m_project}, {"fileId", "s1"}, {"key", "SH-1"}, {"title", "T"}, {"cap", 100}});
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.json().object().value("error"), "Vantoly is already building this story.");
    // Only the seeded session is there, so the refused request stored nothing.
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM code_sessions").toInt(), 1);

    // Another story starts; once the first session ends, its story does too.
    QVERIFY(!post("dev", "/api/code/sessions", {{"projectId", m_project}, {"fileId", "s2"}, {"key", "SH-2"}, {"title", "T"}, {"cap", 100}})
                 .json().object().value("session").toObject().isEmpty());
    QCOMPARE(post("dev2", "/api/code/sessions/" + working, {{"kind", "stop"}, {"text", ""}}).status, 200);
    // start() gives an empty object when refused, so this holds for an accepted session whether it
    // starts at once or queues.
    QVERIFY(!start("dev").isEmpty());
}

void TestCodeApi::failuresKeepSpentCredits()
{
    const QString failed = seeded("dev", "failed", {{"spent_credits", 250}, {"error", CodeRunner::noDevBox}});
    QCOMPARE(post("dev", "/api/code/sessions/" + failed, {{"kind", "instruction"}, {"text", "Try again"}}).status, 200);
    // The session was failed before the message too. The accepted instruction makes it live first,
    // as messages() checks, so this waits for the second failure.
    QTRY_COMPARE(session(failed).value("status").toString(), "failed");
    // Running again neither resets the credits nor adds to them, since no dev box did any work.
    QCOMPARE(session(failed).value("spent_credits"), 250);
}

void TestCodeApi::startUpEndsInterruptedSessions()
{
    const QString working = seeded("dev", "working");
    const QString asking = seeded("lead", "asking", {{"question", "Which?"}, {"file_id", "s2"}});
    const QString draft = seeded("dev2", "pr_open", {{"pr_number", 4}});
    const QString queued = seeded("dev2", "queued", {{"file_id", "s2"}});

    // A second runner on the same database plays the server after a restart: it finds live rows
    // that no run of its own belongs to.
    CodeRunner restarted(m_server.database());
    restarted.endInterrupted();
    // Asking counts as interrupted just like working, and both get the restart as error and as
    // last step.
    for (const QString &id : {working, asking}) {
        const QJsonObject ended = session(id);
        QCOMPARE(ended.value("status"), "failed");
        QCOMPARE(ended.value("error"), CodeRunner::restarted);
        QCOMPARE(stepTexts(ended).last(), CodeRunner::restarted);
        QVERIFY(ended.value("finished_at").isString());
    }
    // A session with an open draft isn't in the middle of a run, so a restart leaves it as it is.
    QCOMPARE(session(draft).value("status"), "pr_open");
    // The slots are free again: the queued session runs, and ends as every session does here.
    QTRY_COMPARE(session(queued).value("status").toString(), "failed");
    // This error, and not CodeRunner::restarted, proves that the queued session was run and not
    // ended along with the interrupted ones.
    QCOMPARE(session(queued).value("error"), CodeRunner::noDevBox);
}

void TestCodeApi::switchingOffStopsLiveSessions()
{
    const QString working = seeded("dev", "working");
    const QString queued = seeded("dev2", "queued");
    const QString failed = seeded("dev", "failed");
    // With coding off, a missing repository is accepted, and the base branch is stored all the
    // same.
    const HttpClient::Reply reply = settings("lead", false, QJsonValue::Null, "release/2.0");
    QCOMPARE(reply.status, 200);
    const QJsonObject stored = reply.json().object().value("settings").toObject();
    QCOMPARE(stored.value("enabled"), false);
    QCOMPARE(stored.value("base_branch"), "release/2.0");
    // init() saved the settings as the PM, so this id shows that the latest change is recorded
    // under its own author.
    QCOMPARE(stored.value("updated_by"), m_ids["lead"]);
    QCOMPARE(session(working).value("status"), "stopped");
    // Queued sessions are stopped along with working ones, so none is left to start later.
    QCOMPARE(session(queued).value("status"), "stopped");
    // A session that had already ended keeps its status.
    QCOMPARE(session(failed).value("status"), "failed");
    QCOMPARE(stepTexts(session(working)).last(), "Stopped: coding was switched off.");
    QCOMPARE(post("dev", "/api/code/sessions", {{"projectId", m_project}, {"fileId", "s1"}, {"key", "SH-1"}, {"title", "T"}, {"cap", 100}})
                 .json().object().value("error"),
             "Coding is switched off in this project.");
}

void TestCodeApi::repositories()
{
    HttpClient::Reply reply = clientFor("qa").get("/api/code/repos?connector=" + m_connector);
    QCOMPARE(reply.status, 200);
    // "-bad/x" falls away for its leading hyphen, and "not", "a" and "repo" because they have no
    // owner part.
    QCOMPARE(reply.json().object().value("repos").toArray(), (QJsonArray{"acme/shop", "acme/site"}));
    QCOMPARE(clientFor("outsider").get("/api/code/repos?connector=" + m_connector).status, 404);
    // An unknown connector gives the same 404 as one the user has no access to, so the reply
    // doesn't tell the two apart.
    QCOMPARE(clientFor("qa").get("/api/code/repos?connector=nope").status, 404);
    // Without a list in its settings the connector has nothing to offer, and the server answers
    // 503 instead of an empty list.
    m_server.database().updateRow(*Schema::instance().table("project_connectors"), {{"id", m_connector}}, {{"settings", "{}"}});
    reply = clientFor("qa").get("/api/code/repos?connector=" + m_connector);
    QCOMPARE(reply.status, 503);
    QCOMPARE(reply.json().object().value("error"), "Repositories can't be listed on the local server.");
    // Puts back what initTestCase() stored, since init() doesn't touch the connector and
    // secretsStayOut() lists its repositories afterwards.
    m_server.database().updateRow(*Schema::instance().table("project_connectors"), {{"id", m_connector}},
                                  {{"settings", R"({"repos":"acme/shop, -bad/x acme/site\nnot a repo"})"}});
}

void TestCodeApi::secretsStayOut()
{
    // The lines are static and would still hold those of an earlier capture.
    LogCapture::lines.clear();
    QByteArrayList bodies;
    {
        LogCapture capture;
        // Placed on s2 so that it doesn't block the session started on s1 below.
        const QString draft = seeded("dev", "working", {{"file_id", "s2"}});
        bodies.append(settings("pm", true).body);
        bodies.append(post("dev", "/api/code/sessions", {{"projectId", m_project}, {"fileId", "s1"}, {"key", "K"}, {"title", "T"}, {"cap", 100}}).body);
        bodies.append(post("dev", "/api/code/sessions/" + draft, {{"kind", "stop"}, {"text", ""}}).body);
        bodies.append(clientFor("pm").get("/api/code/repos?connector=" + m_connector).body);
        bodies.append(post("qa", "/api/code/settings", {{"projectId", m_project}}).body);
        // Waits inside the capture, so that whatever is logged while the session runs and fails is
        // recorded too. Only the session on s1 gets that far, as the seeded one was stopped.
        QTRY_COMPARE(m_server.database().scalar("SELECT count(*) FROM code_sessions WHERE status = 'failed'").toInt(), 1);
    }
    // Covers accepted and refused requests alike: the last body is the answer to a settings
    // request that QA may not make. On a failure the body itself is printed.
    for (const QByteArray &body : std::as_const(bodies)) {
        QVERIFY2(!body.contains(secretToken.toUtf8()), body);
        QVERIFY2(!body.contains(m_tokens["dev"]) && !body.contains(m_tokens["pm"]), body);
    }
    for (const QString &line : std::as_const(LogCapture::lines)) {
        // The word "Bearer" would give away a logged Authorization header whoever sent it, while
        // the token is searched for dev alone.
        QVERIFY2(!line.contains(secretToken) && !line.contains("Bearer") && !line.contains(QString::fromUtf8(m_tokens["dev"])),
                 qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestCodeApi)
#include "tst_code_api.moc"
