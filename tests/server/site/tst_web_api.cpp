/*
 * Tests the server's `/api` endpoints for agent turns, file sorting, transcription and projects,
 * mostly over HTTP against one running server. initTestCase() sets up users, tokens and a project
 * with a chain of documents that the later tests share. A turn follows the client's path:
 * queueTurn() writes the chat rows and the job, runTurn() starts the job and waits for the agent's
 * signal, and the outcome is read from the database or a realtime socket. Tests run in declaration
 * order and leave their rows behind, so some expected counts and version numbers depend on what
 * ran before.
 */
#include "core/rows/chat_rows.h"
#include "database/database.h"
#include "http_client.h"
#include "auth/jwt.h"
#include "site/local_agent.h"
#include "site/speech_engine.h"
#include "site/transcriber.h"
#include "site/web_api.h"
#include "local_server.h"
#include "realtime_fixture.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Server;

namespace {

const QString password = QStringLiteral("correct horse 42");
// Replies are compared with this text by startsWith(), so it has to match the agent's wording to
// the letter.
const QString intro = QStringLiteral("I'm the local stand-in agent: no AI model runs on this server.");

// Takes an object or an array. Any other value becomes `[]`, because toArray() gives an empty
// array for it.
QByteArray compact(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

//! The rows one chat turn leaves before it asks the web API to start.
struct Turn {
    // Empty when the job insert failed, since the id is read from the server's answer.
    QString jobId;
    // Id of the assistant's placeholder row, which the agent fills in place.
    QString replyId;
};

} // namespace

// The order of the slots matters: chatTurnStreamsAndEnds() comes first because it expects the
// unread counter of "dev" to go from nothing to 1, and draftTurnWritesVersion() counts on the
// versions as initTestCase() left them.
class TestWebApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void chatTurnStreamsAndEnds();
    void attachedFilesAreNamed_data();
    void attachedFilesAreNamed();
    void draftTurnWritesVersion_data();
    void draftTurnWritesVersion();
    void draftOfNonDocumentFails();
    void describedProductDraftsTheBrief_data();
    void describedProductDraftsTheBrief();
    void connectorSyncIsRefusedHonestly();
    void refusals_data();
    void refusals();
    void refusalEndsTheTurn_data();
    void refusalEndsTheTurn();
    void abandon();
    void classify_data();
    void classify();
    void transcribe_data();
    void transcribe();
    void transcribeTurnedOff();
    void transcriptionsAreBounded();
    void createProject_data();
    void createProject();
    void createProjectRefusals_data();
    void createProjectRefusals();
    void createProjectWithoutDescription();
    void creatorIsTheProjectsAdmin();
    void deleteProject();

private:
    HttpClient clientFor(const QString &who);
    //! The client's side of a turn up to the job row: user message, placeholder, queued job.
    Turn queueTurn(const QString &who, const QString &projectId, const QString &kind, const QString &message,
                   const QString &focus = {});
    HttpClient::Reply postAgent(const QString &who, const QString &jobId);
    //! Starts \a turn and waits for its job to end.
    void runTurn(const QString &who, const Turn &turn);
    QJsonObject job(const QString &jobId);
    QJsonObject chatRow(const QString &projectId, const QString &id);
    //! A raw realtime client joined to `reply:<user>` and the project channel.
    std::unique_ptr<RawClient> listen(const QString &who, const QString &projectId);

    QTemporaryDir m_dir;
    LocalServer m_server;
    // User ids by the short names the tests use, such as "po" or "dev".
    QHash<QString, QString> m_ids;
    // Access tokens by the same names, fetched once in initTestCase() and reused by clientFor()
    // and listen().
    QHash<QString, QByteArray> m_tokens;
    QString m_project;
    // Goes up with each queueTurn() and is never reset, which keeps message ids unique across all
    // tests.
    int m_turns = 0;
};

void TestWebApi::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    // Later tests wait a limited time for a turn to end, so frames have to come without pauses
    // between them.
    QCOMPARE(m_server.agent().frameDelay(), std::chrono::milliseconds(0));
    // "Pat Owner" is the display name createProject() later expects in the activity line. The
    // others are named after their key.
    for (const QString who : {"po", "dev", "stakeholder", "outsider"})
        m_ids[who] = m_server.createUser(who + "@acme.test", password, {who == "po" ? "Pat Owner" : who, {}, {}, {}, "Title"});
    // "outsider" is left out of both the workspace and the project; the refusal tests need a
    // signed-in user who belongs to neither.
    const QString workspace = m_server.createWorkspace("Acme", {{m_ids["po"], "admin"}, {m_ids["dev"], "member"}, {m_ids["stakeholder"], "member"}});
    m_project = m_server.createProject(workspace, "Shop", "SH");
    m_server.addProjectMember(m_project, m_ids["po"], {"po"}, true);
    m_server.addProjectMember(m_project, m_ids["dev"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["stakeholder"], {"stakeholder"});
    // Signing in also proves that each account works before a test relies on its token.
    for (const QString &who : m_ids.keys()) {
        HttpClient client(m_server.url(), m_server.anonKey());
        QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
        m_tokens[who] = client.token();
    }

    // docs/ with research, brief and ux approved, prd approved with a later draft, and a csv.
    QJsonArray files{QJsonObject{{"project_id", m_project}, {"id", "docs"}, {"name", "docs"}, {"type", "folder"}},
                     QJsonObject{{"project_id", m_project}, {"id", "data"}, {"parent_id", "docs"}, {"name", "data.csv"},
                                 {"type", "file"}, {"kind", "csv"}}};
    QJsonArray versions;
    // The role doubles as file id, name and document role: "brief" gives the file `brief`, shown
    // as `docs/brief.md`.
    for (const QString role : {"research", "brief", "prd", "ux"}) {
        files.append(QJsonObject{{"project_id", m_project}, {"id", role}, {"parent_id", "docs"}, {"name", role + ".md"},
                                 {"type", "file"}, {"kind", "markdown"}, {"doc_role", role}});
        versions.append(QJsonObject{{"project_id", m_project}, {"file_id", role}, {"v", 1}, {"status", "approved"},
                                    {"content", "# " + role}, {"author", "Pat Owner"}});
    }
    // With v1 approved and v2 a draft, a draft turn on the prd has to rewrite v2, while documents
    // built on the prd have to cite v1.
    versions.append(QJsonObject{{"project_id", m_project}, {"file_id", "prd"}, {"v", 2}, {"status", "draft"},
                                {"content", "# prd, revised"}, {"author", "Pat Owner"}});
    HttpClient po = clientFor("po");
    // Files go in before versions, because each version refers to its file by id.
    QCOMPARE(po.send("POST", "/rest/v1/files", compact(files)).status, 201);
    QCOMPARE(po.send("POST", "/rest/v1/file_versions", compact(versions)).status, 201);
    // Written straight to the table. connectorSyncIsRefusedHonestly() uses this name in its
    // message and reads the row's sync columns afterwards.
    m_server.database().insertRow(*Schema::instance().table("project_connectors"),
                                  {{"project_id", m_project}, {"provider", "github"}, {"name", "GitHub (demo)"}});
}

// Builds a new client each time, so a test may replace its token, as refusals() does, without
// touching the others. A name that isn't in the table gives an empty token.
HttpClient TestWebApi::clientFor(const QString &who)
{
    HttpClient client(m_server.url(), m_server.anonKey());
    client.setToken(m_tokens.value(who));
    return client;
}

// Writes through the REST API with the user's own token, so the rows pass the same access rules as
// a real client's. The ids follow the counter: the third turn uses `m-user-3` and `m-reply-3`.
Turn TestWebApi::queueTurn(const QString &who, const QString &projectId, const QString &kind, const QString &message,
                           const QString &focus)
{
    const int n = ++m_turns;
    const QString userId = m_ids.value(who);
    Turn turn{{}, QStringLiteral("m-reply-%1").arg(n)};
    // The placeholder is one millisecond later than the message, so sorting by time puts the
    // question before the answer. It starts empty and streaming, the state the agent has to end.
    const QJsonArray rows{
        QJsonObject{{"project_id", projectId}, {"id", QStringLiteral("m-user-%1").arg(n)}, {"owner_id", userId},
                    {"role", "user"}, {"text", message}, {"streaming", false}, {"at", "2026-03-05T09:32:55.123Z"}},
        QJsonObject{{"project_id", projectId}, {"id", turn.replyId}, {"owner_id", userId}, {"role", "assistant"},
                    {"text", ""}, {"streaming", true}, {"at", "2026-03-05T09:32:55.124Z"}}};
    HttpClient client = clientFor(who);
    // With `ignore-duplicates`, a row whose project and id exist already is left as it is.
    const auto upsert = client.send("POST", "/rest/v1/chat_messages?on_conflict=project_id,id", compact(rows),
                                    {{"Prefer", "resolution=ignore-duplicates,return=minimal"}});
    // Only a warning, because QVERIFY and QCOMPARE use a bare `return` and can't stand in a
    // function that returns a value. The caller's own checks fail afterwards.
    if (upsert.status != 201)
        qWarning() << "chat upsert:" << upsert.status << upsert.body;
    // These ids are what links the job to its two chat rows.
    QJsonObject input{{"message", message}, {"replyMessageId", turn.replyId}, {"userMessageId", QStringLiteral("m-user-%1").arg(n)}};
    // Without a focus the key is left out rather than sent as an empty string.
    if (!focus.isEmpty())
        input.insert("focusFileId", focus);
    const QJsonObject job{{"project_id", projectId}, {"requested_by", userId}, {"kind", kind}, {"status", "queued"}, {"input", input}};
    // The two headers ask for the inserted row back as a single object instead of an array, which
    // is why the id can be read from object() below.
    const auto inserted = client.send("POST", "/rest/v1/agent_jobs?select=id", compact(job),
                                      {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    if (inserted.status != 201)
        qWarning() << "job insert:" << inserted.status << inserted.body;
    turn.jobId = inserted.json().object().value("id").toString();
    return turn;
}

// Sends nothing but the job id, so the message, the kind and the focus have to come from the
// stored job.
HttpClient::Reply TestWebApi::postAgent(const QString &who, const QString &jobId)
{
    return clientFor(who).send("POST", "/api/agent", compact(QJsonObject{{"jobId", jobId}}));
}

// A failed check returns only from this helper, not from the test that called it; the test goes on
// and fails at its own checks.
void TestWebApi::runTurn(const QString &who, const Turn &turn)
{
    // Has to exist before the request goes out: a spy made after postAgent() would miss a job that
    // ended meanwhile, and the wait below would time out.
    QSignalSpy finished(&m_server.agent(), &LocalAgent::jobFinished);
    const auto reply = postAgent(who, turn.jobId);
    // 202 means accepted, not done. A turn that fails later still starts with this answer, as in
    // draftOfNonDocumentFails().
    QCOMPARE(reply.status, 202);
    QCOMPARE(reply.json().object(), (QJsonObject{{"jobId", turn.jobId}}));
    // The turn may end inside the request's own event loop.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(finished.first().first().toString(), turn.jobId);
}

// Reads the server's database directly, past the access rules of the REST API. The object is empty
// when there is no such row, which deleteProject() relies on.
QJsonObject TestWebApi::job(const QString &jobId)
{
    return m_server.database().rowJson(*Schema::instance().table("agent_jobs"), {{"id", jobId}});
}

QJsonObject TestWebApi::chatRow(const QString &projectId, const QString &id)
{
    return m_server.database().rowJson(*Schema::instance().table("chat_messages"), {{"project_id", projectId}, {"id", id}});
}

// Joins two channels on one socket: the user's private one for the live frames of a reply, and the
// project's for row changes. Returns null on failure, so callers check the pointer before they
// queue a turn.
std::unique_ptr<RawClient> TestWebApi::listen(const QString &who, const QString &projectId)
{
    QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=2.0.0")
                 .arg(m_server.port())
                 .arg(QString::fromLatin1(m_server.anonKey())));
    auto client = std::make_unique<RawClient>(url);
    if (!client->waitConnected()) {
        qWarning() << "no connection:" << client->socket.closeReason() << url;
        return {};
    }
    const QString token = QString::fromLatin1(m_tokens.value(who));
    const auto reply = client->join("realtime:reply:" + m_ids.value(who), token,
                                    {{"broadcast", QJsonObject()}, {"postgres_changes", QJsonArray()}, {"private", true}});
    // Both tables are filtered by project, so rows other tests write to their own projects don't
    // arrive here.
    const QJsonArray changes{QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "chat_messages"},
                                         {"filter", "project_id=eq." + projectId}},
                             QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "project_records"},
                                         {"filter", "project_id=eq." + projectId}}};
    const auto project = client->join("realtime:ios:project:" + projectId, token,
                                      {{"broadcast", QJsonObject()}, {"postgres_changes", changes}, {"private", false}},
                                      QStringLiteral("2"));
    // Both joins must be confirmed before the client is handed out; otherwise a turn started right
    // after could send its first frames unheard.
    if (!reply || !project || reply->payload.value("status") != "ok" || project->payload.value("status") != "ok") {
        qWarning() << "joins:" << (reply ? reply->payload : QJsonObject()) << (project ? project->payload : QJsonObject());
        return {};
    }
    return client;
}

// Follows one turn from start to end: the live frames, then the stored row as realtime reports it,
// then the job and the unread counter. Last, it shows that a job can't be started twice.
void TestWebApi::chatTurnStreamsAndEnds()
{
    // Connected before the turn is queued, so the placeholder's INSERT and the later UPDATE both
    // reach this client.
    const auto client = listen("dev", m_project);
    QVERIFY(client);
    // 323 characters in all, long enough for the reply to shorten it when it quotes it.
    const QString message = "Can we ship the brief " + QString(300, u'x') + "?";
    const Turn turn = queueTurn("dev", m_project, "chat", message, "brief");
    // Remembered from before the turn to show that the final write keeps the placeholder's time
    // and so its place in the chat.
    const QString placeholderAt = chatRow(m_project, turn.replyId).value("at").toString();
    runTurn("dev", turn);

    // Frames: the steps, then growing text, strictly increasing seq, the last one done.
    QList<LiveFrame> frames;
    // Ends at the frame marked done, or when next() has nothing more to give; the checks below
    // then fail on an incomplete list.
    while (const auto frame = client->next("realtime:reply:" + m_ids["dev"], "broadcast", std::nullopt, 1000)) {
        QCOMPARE(frame->payload.value("event").toString(), "reply");
        frames.append(LiveFrame::fromJson(frame->payload.value("payload")));
        if (frames.last().done.value_or(false))
            break;
    }
    // Two frames with steps and at least two after them, so that the comparison of growing text
    // below runs at least once.
    QVERIFY(frames.size() >= 4);
    // Numbers start at 1, so frame i carries i + 1 and a lost or repeated frame shows. Frames
    // before the last leave `done` out altogether instead of sending false.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames[i].id, turn.replyId);
        QCOMPARE(frames[i].seq, qint64(i + 1));
        QCOMPARE(frames[i].done.has_value(), i == frames.size() - 1);
    }
    QCOMPARE(frames[0].steps, QStringList{"Reading the project"});
    QCOMPARE(frames[0].text, QString());
    QCOMPARE(frames[1].steps, (QStringList{"Reading the project", "Looking at docs/brief.md"}));
    const LiveFrame last = frames.last();
    QVERIFY(last.text.startsWith(intro + "\n\n"));
    // The quote is cut after 200 characters: "Can we ship the brief " is 22 of them, which leaves
    // 178 of the 300 x's before the ellipsis.
    QVERIFY(last.text.contains(QStringLiteral("You said: “Can we ship the brief ") + QString(178, u'x') + QStringLiteral("…”")));
    // Starts at 3, since frames 0 and 1 are the steps and frame 2 has no earlier text to grow
    // from. Each later frame repeats the text so far and adds to it.
    for (qsizetype i = 3; i < frames.size(); ++i)
        QVERIFY(frames[i].text.startsWith(frames[i - 1].text) && frames[i].text.size() > frames[i - 1].text.size());
    QCOMPARE(last.blocks->last(), (ReplyBlock{"text", last.text}));

    // The client's placeholder is updated in place (never inserted anew) to the final reply.
    std::optional<Hosted::Phoenix::Message> update;
    // Skips the changes of other rows until the reply's own UPDATE. If it doesn't come, `update`
    // stays empty and the check after the loop fails.
    while (const auto change = client->next("realtime:ios:project:" + m_project, "postgres_changes")) {
        const QJsonObject data = change->payload.value("data").toObject();
        const QJsonObject record = data.value("record").toObject();
        if (data.value("type") == "INSERT" && record.value("id") == turn.replyId)
            QVERIFY2(record.value("streaming").toBool(), "the reply was inserted, not updated");
        if (data.value("type") == "UPDATE" && record.value("id") == turn.replyId) {
            update = change;
            break;
        }
    }
    QVERIFY(update);
    // The stored row must agree with the last live frame, so a client that reloads sees what one
    // that watched the stream saw.
    const ChatMessage reply = ChatMessage::fromJson(update->payload.value("data").toObject().value("record"));
    QCOMPARE(reply.text, last.text);
    QVERIFY(!reply.streaming);
    QCOMPARE(reply.at, placeholderAt);
    QCOMPARE(reply.steps, last.steps);
    QCOMPARE(reply.blocks, last.blocks);
    // The message ends in a question mark, so the reply offers answers to pick from.
    QVERIFY((reply.cards == QList<ChatCard>{ChatCard{ChatCard::Choices{{"Yes", "No"}}}}));

    const QJsonObject done = job(turn.jobId);
    QCOMPARE(done.value("status").toString(), "done");
    QVERIFY(done.value("started_at").isString() && done.value("finished_at").isString());
    QCOMPARE(done.value("error"), QJsonValue(QJsonValue::Null));
    // The finished reply counts as one unread message for the user who asked.
    const QJsonObject read = m_server.database().rowJson(*Schema::instance().table("chat_reads"), {{"project_id", m_project}, {"user_id", m_ids["dev"]}});
    QCOMPARE(read.value("unread").toInteger(), 1);

    // A second turn adds to the counter; a job runs once.
    runTurn("dev", queueTurn("dev", m_project, "chat", "Thanks."));
    QCOMPARE(m_server.database().rowJson(*Schema::instance().table("chat_reads"), {{"project_id", m_project}, {"user_id", m_ids["dev"]}}).value("unread").toInteger(), 2);
    // The job is done by now, so a second start is turned down instead of writing a second reply.
    const auto again = postAgent("dev", turn.jobId);
    QCOMPARE(again.status, 409);
    QCOMPARE(again.json().object(), (QJsonObject{{"error", "That job isn't waiting to start any more."}}));
}

// The client adds a note on attached files at the end of the message. The reply should quote the
// message without that note and say where the files lie.
void TestWebApi::attachedFilesAreNamed_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("places"); //!< the reply's sentence on the files; empty for none

    QTest::newRow("one file") << "Keep this?\n\n(Attached, now at `research/a.pdf`.)" << "Keep this?"
                              << "The file you attached now lies at `research/a.pdf`.";
    // Two paths or more are joined with commas and a final "and", and a path with a space in it
    // stays whole.
    QTest::newRow("three files") << "Here\n\n(Attached, now at `a.txt`, `notes/b.md`, `c d/e.csv`.)" << "Here"
                                 << "The files you attached now lie at `a.txt`, `notes/b.md` and `c d/e.csv`.";
    // More text follows the note, so it counts as part of the message: it is quoted in full and no
    // files are named.
    QTest::newRow("the note mid-message") << "(Attached, now at `a.txt`.) and more" << "(Attached, now at `a.txt`.) and more"
                                          << "";
}

void TestWebApi::attachedFilesAreNamed()
{
    QFETCH(QString, message);
    QFETCH(QString, said);
    QFETCH(QString, places);
    const Turn turn = queueTurn("dev", m_project, "chat", message);
    runTurn("dev", turn);
    const QString text = chatRow(m_project, turn.replyId).value("text").toString();
    QVERIFY2(text.contains(QStringLiteral("You said: “") + said + QStringLiteral("”")), qPrintable(text));
    if (places.isEmpty())
        QVERIFY(!text.contains("now lie"));
    else
        QVERIFY2(text.contains(places), qPrintable(text));
    // The question mark counts even when the note follows it: "Keep this?" plus a note ends in a
    // bracket, but what was said ends in "?", so a choice is offered.
    const bool asks = message.endsWith(u'?') || said.endsWith(u'?');
    QCOMPARE(text.contains("pick one below"), asks);
}

// The documents form a chain of research, brief, prd and ux. `builtFrom` lists the approved
// versions of those before the drafted one, in that order.
void TestWebApi::draftTurnWritesVersion_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<int>("v");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonArray>("builtFrom");
    QTest::addColumn<QString>("contains");
    // The prd's newest version, v2, is still a draft, so it is rewritten and the number stays 2.
    QTest::addRow("latest draft updated") << "prd" << 2 << "updated-draft"
                                          << QJsonArray{QJsonObject{{"id", "research"}, {"v", 1}}, QJsonObject{{"id", "brief"}, {"v", 1}}}
                                          << "- **FR1** ";
    // The ux document has only an approved v1, so the draft becomes v2. It cites the prd at v1,
    // although a newer draft of the prd exists.
    QTest::addRow("new draft after approved") << "ux" << 2 << "new"
                                              << QJsonArray{QJsonObject{{"id", "research"}, {"v", 1}}, QJsonObject{{"id", "brief"}, {"v", 1}},
                                                            QJsonObject{{"id", "prd"}, {"v", 1}}}
                                              << "## Flows";
    // Nothing comes before research, so the list of sources is empty.
    QTest::addRow("first of the chain") << "research" << 2 << "new" << QJsonArray() << "## Summary";
}

// Checks the stored version first, then what a client hears of it: an activity line and a reply
// with a card for the draft.
void TestWebApi::draftTurnWritesVersion()
{
    QFETCH(QString, fileId);
    QFETCH(int, v);
    QFETCH(QString, kind);
    QFETCH(QJsonArray, builtFrom);
    QFETCH(QString, contains);
    const auto client = listen("po", m_project);
    QVERIFY(client);
    const Turn turn = queueTurn("po", m_project, "draft", "Draft the " + fileId + ".", fileId);
    runTurn("po", turn);

    const QJsonObject version = m_server.database().rowJson(*Schema::instance().table("file_versions"),
                                                            {{"project_id", m_project}, {"file_id", fileId}, {"v", v}});
    QCOMPARE(version.value("status").toString(), "draft");
    QCOMPARE(version.value("author").toString(), "Vantoly");
    QCOMPARE(version.value("note").toString(), "Drafted by the local stand-in agent.");
    QCOMPARE(version.value("date").toString(), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(version.value("built_from").toArray(), builtFrom);
    QVERIFY2(version.value("content").toString().contains(contains), qPrintable(version.value("content").toString()));
    // No version beyond the expected one, so the turn wrote a single draft. For the prd this shows
    // that v2 was replaced, not followed by a v3.
    QVERIFY(m_server.database().rowJson(*Schema::instance().table("file_versions"), {{"project_id", m_project}, {"file_id", fileId}, {"v", v + 1}}).isEmpty());

    // The activity line and the reply's drafts card both arrive through realtime.
    std::optional<Activity> activity;
    std::optional<ChatMessage> reply;
    // The two changes may come in either order, so it reads on until it has both. QVERIFY ends the
    // test when no change arrives, which keeps the loop from running forever.
    while (!(activity && reply)) {
        const auto change = client->next("realtime:ios:project:" + m_project, "postgres_changes");
        QVERIFY(change);
        const QJsonObject data = change->payload.value("data").toObject();
        const QJsonObject record = data.value("record").toObject();
        if (data.value("table") == "project_records" && record.value("collection") == "activity")
            activity = Activity::fromJson(record.value("data"));
        // Only the UPDATE counts: the INSERT for the same id is the placeholder, still empty and
        // streaming.
        if (data.value("table") == "chat_messages" && record.value("id") == turn.replyId && data.value("type") == "UPDATE")
            reply = ChatMessage::fromJson(record);
    }
    QCOMPARE(activity->who, "Vantoly");
    QCOMPARE(activity->text, QStringLiteral("drafted %1.md (v%2 draft)").arg(fileId).arg(v));
    QVERIFY(activity->fileId == fileId);
    QVERIFY(!reply->streaming);
    QVERIFY(reply->text.startsWith(intro));
    const ChatCard::DraftRef ref{fileId, "docs/" + fileId + ".md", v, kind};
    QVERIFY(reply->cards == QList<ChatCard>{ChatCard{ChatCard::Drafts{{ref}}}});
    QCOMPARE(job(turn.jobId).value("status").toString(), "done");
}

// A chat message can lead to a draft as well, when it describes the product, the brief is in focus
// and the sender may edit. Each row after the first breaks one of these conditions.
void TestWebApi::describedProductDraftsTheBrief_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("drafts");

    // The fixed opening and closing sentences frame the user's own text, here two paragraphs.
    const QString asked = "Here's what I'm building:\n\nA shop for plants.\n\nIt ships weekly.\n\n"
                          "Draft the brief from this, and ask me only about what's missing.";
    QTest::addRow("an editor on the brief") << "po" << "brief" << asked << true;
    QTest::addRow("a stakeholder may not edit") << "stakeholder" << "brief" << asked << false;
    QTest::addRow("another document") << "po" << "prd" << asked << false;
    QTest::addRow("no focus") << "po" << "" << asked << false;
    // Opens with nearly the same words but lacks the closing request, so it gets an ordinary
    // answer.
    QTest::addRow("another question") << "po" << "brief" << "Here's what I'm building: a shop. What next?" << false;
}

void TestWebApi::describedProductDraftsTheBrief()
{
    QFETCH(QString, who);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    QFETCH(bool, drafts);
    // The highest version number of a file, or 0 when it has none, since max() is then NULL and
    // toInt() turns that into 0.
    const auto latest = [this](const QString &fileId) {
        return m_server.database()
            .scalar("SELECT max(v) FROM file_versions WHERE project_id = ? AND file_id = ?", {m_project, fileId})
            .toInt();
    };
    // Taken before the turn, so the test doesn't depend on how many drafts earlier ones left.
    // Without a focus it watches the brief, the file a mistaken draft would go to.
    const int before = latest(focus.isEmpty() ? "brief" : focus);
    const Turn turn = queueTurn(who, m_project, "chat", message, focus);
    runTurn(who, turn);
    // The job ends well in each row: not drafting is an ordinary answer, not a failure.
    QCOMPARE(job(turn.jobId).value("status").toString(), "done");
    const QString reply = chatRow(m_project, turn.replyId).value("text").toString();
    QVERIFY(reply.startsWith(intro));
    QCOMPARE(latest(focus.isEmpty() ? "brief" : focus), drafts ? before + 1 : before);
    if (!drafts)
        return;
    const QJsonObject version = m_server.database().rowJson(*Schema::instance().table("file_versions"),
                                                            {{"project_id", m_project}, {"file_id", "brief"}, {"v", before + 1}});
    QCOMPARE(version.value("status").toString(), "draft");
    QCOMPARE(version.value("note").toString(), "Drafted by the local stand-in agent.");
    const QString content = version.value("content").toString();
    // Only the two described paragraphs go under Problem, word for word; the framing sentences are
    // left out. The template's own questions follow after them.
    QVERIFY2(content.startsWith("# brief\n\n## Problem\n\nA shop for plants.\n\nIt ships weekly.\n\nWho has the problem"),
             qPrintable(content));
    QVERIFY(reply.contains("Your own words stand under Problem"));
}

// The request is accepted as usual, and the failure shows up in the turn: the reply ends with an
// apology and the job with the bare reason.
void TestWebApi::draftOfNonDocumentFails()
{
    const Turn turn = queueTurn("po", m_project, "draft", "Draft the data.", "data");
    runTurn("po", turn);
    const QJsonObject row = chatRow(m_project, turn.replyId);
    QCOMPARE(row.value("text").toString(), "I couldn't finish that: I can only draft markdown documents.");
    QCOMPARE(row.value("streaming").toBool(), false);
    const QJsonObject failed = job(turn.jobId);
    QCOMPARE(failed.value("status").toString(), "failed");
    QCOMPARE(failed.value("error").toString(), "I can only draft markdown documents.");
    // The query finds no row, so scalar() gives a null value: nothing was written for the csv
    // file.
    QVERIFY(m_server.database().scalar("SELECT 1 FROM file_versions WHERE project_id = ? AND file_id = 'data'", {m_project}).isNull());
}

// Asks for a sync in the client's wording, naming the connector from initTestCase(). The refusal
// has to stand both in the reply and on the connector's row, so a view of either shows that
// nothing was synced.
void TestWebApi::connectorSyncIsRefusedHonestly()
{
    const Turn turn = queueTurn("dev", m_project, "chat",
                                "Sync with GitHub (demo) now: bring in what changed since the last sync and tell me briefly what's new.");
    runTurn("dev", turn);
    const QString noTools = "Outside tools can't be reached from the local server, so nothing was synced.";
    QVERIFY(chatRow(m_project, turn.replyId).value("text").toString().contains(noTools));
    QSqlQuery query = m_server.database().exec("SELECT sync_status, sync_error FROM project_connectors WHERE project_id = ?", {m_project});
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), "error");
    QCOMPARE(query.value(1).toString(), noTools);
}

// An empty `bearer` means the user's own valid token. `started` marks the job as running before
// the request is made.
void TestWebApi::refusals_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("bearer");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addRow("no bearer") << "dev" << "none" << false << 401 << "Sign in again.";
    QTest::addRow("expired token") << "dev" << "expired" << false << 401 << "Sign in again.";
    QTest::addRow("forged token") << "dev" << "forged" << false << 401 << "Sign in again.";
    // The project key is a token the server issued, but it names no user, so it can't start a job.
    QTest::addRow("project key as bearer") << "dev" << "anon" << false << 401 << "Sign in again.";
    // "po" belongs to the project and still gets the same answer as the outsider, so the reply
    // doesn't tell that somebody else's job exists.
    QTest::addRow("another user's job") << "po" << "" << false << 404 << "That job doesn't exist.";
    QTest::addRow("a user outside the project") << "outsider" << "" << false << 404 << "That job doesn't exist.";
    QTest::addRow("job not queued") << "dev" << "" << true << 409 << "That job isn't waiting to start any more.";
}

void TestWebApi::refusals()
{
    QFETCH(QString, who);
    QFETCH(QString, bearer);
    QFETCH(bool, started);
    QFETCH(int, status);
    QFETCH(QString, error);
    // Each row queues a fresh job as "dev", whoever then tries to start it.
    const Turn turn = queueTurn("dev", m_project, "chat", "Hello");
    if (started)
        m_server.database().exec("UPDATE agent_jobs SET status = 'running' WHERE id = ?", {turn.jobId});
    // Created after the setup above, so the writes of queueTurn() and the UPDATE aren't counted.
    QSignalSpy changes(&m_server.database(), &Database::changed);

    HttpClient client = clientFor(who);
    const Jwt &jwt = m_server.auth().jwt();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Signed by the server's own signer, so only the expiry, ten seconds ago, is wrong. The forged
    // token is the reverse: still valid for ten minutes, but signed with another secret.
    if (bearer == "expired")
        client.setToken(jwt.sign({{"sub", m_ids["dev"]}, {"role", "authenticated"}, {"exp", now - 10}}));
    else if (bearer == "forged")
        client.setToken(Jwt("another secret").sign({{"sub", m_ids["dev"]}, {"role", "authenticated"}, {"exp", now + 600}}));
    else if (bearer == "anon")
        client.setToken(m_server.anonKey());
    // Written out by hand so that the "none" row can give an empty value where the others give the
    // client's token.
    const QList<std::pair<QByteArray, QByteArray>> headers{{"Authorization", bearer == "none" ? QByteArray() : "Bearer " + client.token()}};
    const auto reply = client.send("POST", "/api/agent", compact(QJsonObject{{"jobId", turn.jobId}}), headers);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().object(), (QJsonObject{{"error", error}}));

    // Nothing was written: the job and the placeholder are as the client left them.
    QTest::qWait(20);
    // The short wait above gives a turn that was wrongly started time to write something before
    // the count is read.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(job(turn.jobId).value("status").toString(), started ? "running" : "queued");
    QCOMPARE(chatRow(m_project, turn.replyId).value("streaming").toBool(), true);
}

// Unlike refusals(), these come from the job's own user, so the server ends the turn instead of
// leaving it queued. Each `change` is SQL with two parameters: the project's id, then the user's.
void TestWebApi::refusalEndsTheTurn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addRow("no longer a member") << "DELETE FROM project_members WHERE project_id = ? AND user_id = ?" << 403
                                        << "You're not a member of this project any more.";
    QTest::addRow("draft without edit rights") << "UPDATE project_members SET roles = '[\"stakeholder\"]' WHERE project_id = ? AND user_id = ?"
                                               << 403 << "Only people who can edit this project can ask for drafts.";
    QTest::addRow("placeholder ended") << "UPDATE chat_messages SET streaming = 0 WHERE project_id = ? AND owner_id = ?" << 409
                                       << "The reply this job was for has ended already.";
}

// Something changes between queueing and starting. The refusal then has to reach the caller and
// also close the job and the placeholder, which would otherwise stay streaming.
void TestWebApi::refusalEndsTheTurn()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, error);
    // A project of its own for each row, because the change takes away or lowers the membership
    // that other tests need in the shared one.
    const QString project = m_server.createProject({}, "Side " + QString::number(m_turns), "");
    m_server.addProjectMember(project, m_ids["dev"], {"developer"});
    // Queued while "dev" still has full rights. No file has the id "nothing", and the expected
    // errors show that the refusal is settled before that matters.
    const Turn turn = queueTurn("dev", project, "draft", "Draft it.", "nothing");
    QVERIFY(!turn.jobId.isEmpty());
    const bool placeholderEnded = change.startsWith("UPDATE chat_messages");
    // Has to come after queueTurn(): the rights are lost with the job already waiting.
    m_server.database().exec(change, {project, m_ids["dev"]});

    const auto reply = postAgent("dev", turn.jobId);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().object(), (QJsonObject{{"error", error}}));
    // The turn is over on the server too, so a reload shows what the client showed.
    const QJsonObject failed = job(turn.jobId);
    QCOMPARE(failed.value("status").toString(), "failed");
    QCOMPARE(failed.value("error").toString(), error);
    const QJsonObject row = chatRow(project, turn.replyId);
    QCOMPARE(row.value("streaming").toBool(), false);
    // A placeholder that had ended before keeps its empty text; otherwise the reason is written
    // into it.
    QCOMPARE(row.value("text").toString(), placeholderEnded ? QString() : "I couldn't start on that: " + error);
}

// Covers the client's way to give up on a turn: before the agent starts, without a job, on
// somebody else's reply and after the agent has answered.
void TestWebApi::abandon()
{
    HttpClient dev = clientFor("dev");
    // Only an undefined reason is left out of the body. A default QJsonValue is null, not
    // undefined, so the call for `noJob` sends `"reason": null` and gets the default text.
    const auto abandon = [&](const Turn &turn, const QJsonValue &reason, const QString &who = "dev") {
        QJsonObject body{{"projectId", m_project}, {"replyMessageId", turn.replyId}};
        if (!reason.isUndefined())
            body.insert("reason", reason);
        return clientFor(who).send("POST", "/api/agent/abandon", compact(body));
    };

    // A start the client could not make: placeholder and job end, and the job can't start later.
    const Turn lost = queueTurn("dev", m_project, "chat", "Hello");
    QCOMPARE(abandon(lost, "The network connection was lost.").status, 204);
    QCOMPARE(chatRow(m_project, lost.replyId).value("text").toString(), "I couldn't start on that: The network connection was lost.");
    QCOMPARE(chatRow(m_project, lost.replyId).value("streaming").toBool(), false);
    QCOMPARE(job(lost.jobId).value("status").toString(), "failed");
    QCOMPARE(postAgent("dev", lost.jobId).status, 409);
    // Giving up a second time succeeds but changes nothing: the first reason stays, not "Again."
    QCOMPARE(abandon(lost, "Again.").status, 204);
    QCOMPARE(chatRow(m_project, lost.replyId).value("text").toString(), "I couldn't start on that: The network connection was lost.");

    // No job at all (its insert failed): the placeholder alone ends, with a default reason.
    Turn noJob = queueTurn("dev", m_project, "chat", "Hello");
    // Leaves the placeholder without a job, the state after a client's job insert has failed.
    m_server.database().exec("DELETE FROM agent_jobs WHERE id = ?", {noJob.jobId});
    QCOMPARE(abandon(noJob, QJsonValue()).status, 204);
    QCOMPARE(chatRow(m_project, noJob.replyId).value("text").toString(), "I couldn't start on that: the request didn't reach the agent.");

    // Someone else's reply is unknown; a reply the agent is working on stays its own.
    const Turn others = queueTurn("po", m_project, "chat", "Hello");
    // "dev" is in the same project, yet the reply belongs to "po", so it is reported as unknown
    // and the job stays queued.
    const auto refused = abandon(others, "x");
    QCOMPARE(refused.status, 404);
    QCOMPARE(refused.json().object(), (QJsonObject{{"error", "That reply doesn't exist."}}));
    QCOMPARE(job(others.jobId).value("status").toString(), "queued");
    const Turn answered = queueTurn("dev", m_project, "chat", "Hello");
    runTurn("dev", answered);
    const QString text = chatRow(m_project, answered.replyId).value("text").toString();
    // The agent has answered already, so the request is refused and the finished text isn't
    // overwritten.
    const auto late = abandon(answered, "x");
    QCOMPARE(late.status, 409);
    QCOMPARE(late.json().object(), (QJsonObject{{"error", "The agent has started on that reply already."}}));
    QCOMPARE(chatRow(m_project, answered.replyId).value("text").toString(), text);
    // Valid JSON, but an array where an object is expected.
    QCOMPARE(dev.send("POST", "/api/agent/abandon", "[]").status, 400);
}

// `confident` is true only where one existing folder fits. `options` counts the offered folders,
// the suggestion included. All rows use a size of 1500 bytes, shown as 1.5 KB.
void TestWebApi::classify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("confident");
    QTest::addColumn<QString>("suggestion");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("summary");
    const QStringList tree{"docs/", "design/", "docs/research/", "research/", "data/"};
    // The ending is in capitals, and the file still counts as an image. `design/` is the only
    // design folder in the tree.
    QTest::addRow("image into the one design folder") << "Hero.PNG" << "image/png" << "" << tree << true << "design/" << false << 2
                                                     << "Image, 1.5 KB (sorted by local rules)";
    // `docs/research/` and `research/` both fit, so the first in the list is suggested without
    // confidence. The summary quotes the sample's first line without its `#`.
    QTest::addRow("notes match two research folders") << "Call with Ana.md" << "text/markdown" << "# Pricing call\nhello" << tree
                                                      << false << "docs/research/" << false << 3
                                                      << "Research notes, 1.5 KB: “Pricing call” (sorted by local rules)";
    // The name tells nothing, so the word "Interview" in the sample decides, and the blank lines
    // before it are skipped. No research folder exists, so a new one is suggested.
    QTest::addRow("keyword in the sample only") << "q3.txt" << "text/plain" << "\n\nInterview with a buyer" << QStringList{"docs/"}
                                                << false << "research/" << true << 2
                                                << "Research notes, 1.5 KB: “Interview with a buyer” (sorted by local rules)";
    QTest::addRow("csv into data") << "prices.csv" << "text/csv" << "name,value" << tree << true << "data/" << false << 2
                                   << "Spreadsheet, 1.5 KB: “name,value” (sorted by local rules)";
    QTest::addRow("anything else into new uploads") << "contract.pdf" << "application/pdf" << "" << tree << false << "uploads/" << true
                                                    << 1 << "PDF file, 1.5 KB (sorted by local rules)";
}

void TestWebApi::classify()
{
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(QString, sample);
    QFETCH(QStringList, folders);
    QFETCH(bool, confident);
    QFETCH(QString, suggestion);
    QFETCH(bool, isNew);
    QFETCH(int, options);
    QFETCH(QString, summary);
    QJsonObject body{{"name", name}, {"mime", mime}, {"size", 1500}, {"folders", QJsonArray::fromStringList(folders)}};
    // Binary files have no text sample, and the key is then left out instead of sent empty.
    if (!sample.isEmpty())
        body.insert("sample", sample);
    const auto reply = clientFor("dev").send("POST", "/api/classify", compact(body));
    QCOMPARE(reply.status, 200);
    const QJsonObject result = reply.json().object();
    QCOMPARE(result.value("confident").toBool(), confident);
    QCOMPARE(result.value("summary").toString(), summary);
    const QJsonObject picked = result.value("suggestion").toObject();
    QCOMPARE(picked.value("path").toString(), suggestion);
    QCOMPARE(picked.value("isNew").toBool(), isNew);
    QCOMPARE(result.value("options").toArray().size(), options);
    // The suggestion must also be the first option, as the same object.
    QCOMPARE(result.value("options").toArray().first().toObject(), picked);

    // A size has to be a whole number of bytes; the rest of the body is unchanged, so only this
    // can cause the refusal.
    body.insert("size", 1.5);
    QCOMPARE(clientFor("dev").send("POST", "/api/classify", compact(body)).status, 400);
}

namespace {

// Gives an empty array when the file can't be opened, so a caller that needs the sound has to
// check for it, as transcribe_data() does.
QByteArray speechFixture(const char *name)
{
    QFile file(QStringLiteral(VANTOLY_TEST_DATA "/speech/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! A form as the recorder sends it: the project's id when given, then the audio part.
QByteArray voiceForm(const QByteArray &audio, const QString &projectId = {})
{
    // Every line of the form ends in CR LF, and an empty line parts the headers from the content.
    // The audio bytes go in unchanged.
    QByteArray body;
    if (!projectId.isEmpty())
        body += "--b\r\nContent-Disposition: form-data; name=\"projectId\"\r\n\r\n" + projectId.toUtf8() + "\r\n";
    body += "--b\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"voice.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n";
    return body + audio + "\r\n--b--\r\n";
}

// The boundary `b` has to match the one voiceForm() writes: parts start with `--b` and the form
// ends with `--b--`.
const QList<std::pair<QByteArray, QByteArray>> formHeader{{"Content-Type", "multipart/form-data; boundary=b"}};

//! A silent WAV recording: 8-bit mono at \a rate, \a seconds long.
QByteArray silentWav(quint32 rate, quint32 seconds)
{
    // One byte per sample, so this is also the size of the sound data: 1000 Hz for 660 seconds
    // gives 660,000 bytes.
    const quint32 samples = rate * seconds;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // WAV numbers are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size after the first 8 bytes: 36 bytes remain of the 44-byte header, plus the samples.
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    // A 16-byte format block: PCM, one channel, sample rate, bytes per second, bytes per sample
    // and bits. With one byte per sample both rates are the same number.
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    // 8-bit WAV samples are unsigned, so silence is the middle value 0x80, not 0.
    return wav + QByteArray(qsizetype(samples), char(0x80));
}

} // namespace

void TestWebApi::transcribe_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("heard"); //!< the error; for a 200, empty when nothing was heard

    // Skipping in the data slot skips the whole test, not one row.
    if (!SpeechEngine::isInstalled())
        QSKIP("The speech engine is not installed.");
    const QByteArray spoken = speechFixture("spoken.wav");
    QVERIFY(!spoken.isEmpty());
    // The text only has to be non-empty to mean that something was heard; transcribe() doesn't
    // compare the words.
    QTest::newRow("spoken") << voiceForm(spoken, m_project) << 200 << "some text";
    QTest::newRow("spoken, no project") << voiceForm(spoken) << 200 << "some text";
    QTest::newRow("silent") << voiceForm(speechFixture("silent.wav")) << 200 << "";
    QTest::newRow("not audio") << voiceForm("this is no recording") << 400 << "That recording can't be read.";
    // A well-formed id that names none of the caller's projects, so membership is what fails.
    QTest::newRow("another project") << voiceForm(spoken, "00000000-0000-4000-8000-000000000000") << 403
                                     << "You're not a member of that project.";
    QTest::newRow("no recording") << QByteArray("--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\ny\r\n--b--\r\n")
                                  << 400 << "The form has no recording.";
    // The audio alone fills the limit, and the form's headers come on top of it.
    QTest::newRow("too large") << voiceForm(QByteArray(WebApi::maxAudioSize, 'a')) << 413
                               << "That recording is too large to send.";
}

// Each row is sent as "dev". Silence is a success with an empty text, not an error, so a 200
// splits into two cases.
void TestWebApi::transcribe()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, heard);
    const auto reply = clientFor("dev").send("POST", "/api/transcribe", body, formHeader);
    QCOMPARE(reply.status, status);
    const QJsonObject answer = reply.json().object();
    if (status != 200)
        QCOMPARE(answer, (QJsonObject{{"error", heard}}));
    else if (heard.isEmpty())
        QCOMPARE(answer, (QJsonObject{{"text", ""}}));
    else // The engine is rough: what it hears in the spoken fixture varies.
        QVERIFY2(!answer.value("text").toString().trimmed().isEmpty(), reply.body.constData());
}

// A small file can hold a long recording: decoding stops past the longest one, and only a
// few run at once.
void TestWebApi::transcriptionsAreBounded()
{
    // An object of its own rather than the server's, so the futures can be held and compared
    // directly and no other request takes a slot.
    Transcriber transcriber;
    // Eleven minutes at only 1000 Hz is about 660 KB: the length has to be caught by decoding,
    // since the file is small.
    const QByteArray overLong = silentWav(1000, 11 * 60);
    const QByteArray brief = silentWav(16000, 1);
    QFuture<HttpReply> first = transcriber.transcribe(overLong);
    QFuture<HttpReply> second = transcriber.transcribe(brief);
    QFuture<HttpReply> third = transcriber.transcribe(brief);
    // No event loop has run since the third call, so the refusal was ready at once; the two before
    // it hold the slots.
    QVERIFY(third.isFinished());
    QCOMPARE(third.result().status, 429);

    QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() && second.isFinished(), 60'000);
    QCOMPARE(first.result().status, 413);
    QCOMPARE(QJsonDocument::fromJson(first.result().body).object().value("error").toString(),
             "That recording is longer than 10 minutes.");
    // Asks only that it wasn't turned away, so the check holds whatever the engine makes of a
    // second of silence.
    QVERIFY(second.result().status != 429);

    // Their slots are free again.
    QFuture<HttpReply> fourth = transcriber.transcribe(brief);
    QTRY_VERIFY_WITH_TIMEOUT(fourth.isFinished(), 60'000);
    QVERIFY(fourth.result().status != 429);
}

void TestWebApi::transcribeTurnedOff()
{
    // The switch belongs to the shared server. It is set back before the checks, because a failing
    // one returns at once and would leave speech off for the tests that follow.
    m_server.setSpeechEnabled(false);
    const auto reply = clientFor("dev").send("POST", "/api/transcribe", voiceForm(speechFixture("silent.wav")), formHeader);
    m_server.setSpeechEnabled(true);
    QCOMPARE(reply.status, 503);
    QCOMPARE(reply.json().object(), (QJsonObject{{"error", "Voice messages can't be transcribed on this local server."}}));
}

// File ids are in ascending order, as the REST query in createProject() sorts them. The first one
// is also the file whose version is looked at.
void TestWebApi::createProject_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("files");
    QTest::addRow("starter") << "starter" << QStringList{"arch", "brief", "f-design", "f-docs", "f-research", "f-stories", "prd"};
    QTest::addRow("blank") << "blank" << QStringList{"readme"};
}

// Creates a project as "po", then reads it back through the REST API as "dev", which shows that
// the other listed member got access too.
void TestWebApi::createProject()
{
    QFETCH(QString, seed);
    QFETCH(QStringList, files);
    // initTestCase() doesn't keep the workspace's id, so it is looked up through the shared
    // project.
    const QString workspace = m_server.database().scalar("SELECT workspace_id FROM projects WHERE id = ?", {m_project}).toString();
    // The roles of "po" are sent as stakeholder, po and must come back as po, stakeholder.
    const QJsonObject body{{"name", "Loyalty app"}, {"description", "Points for regulars."}, {"seed", seed}, {"workspaceId", workspace},
                           {"members", QJsonArray{QJsonObject{{"personId", m_ids["po"]}, {"roles", QJsonArray{"stakeholder", "po"}}, {"admin", true}},
                                                  QJsonObject{{"personId", m_ids["dev"]}, {"roles", QJsonArray{"developer"}}, {"admin", false}}}}};
    const auto reply = clientFor("po").send("POST", "/api/projects", compact(body));
    QCOMPARE(reply.status, 201);
    const QString id = reply.json().object().value("dbId").toString();
    QVERIFY(!id.isEmpty());

    // The new project reads back for its members with the seed's files, roles in their fixed order.
    const auto project = clientFor("dev").get("/rest/v1/projects?select=key,name,project_members(user_id,roles,is_admin)&id=eq." + id,
                                              {{"Accept", "application/vnd.pgrst.object+json"}});
    QCOMPARE(project.status, 200);
    QCOMPARE(project.json()["name"].toString(), "Loyalty app");
    // Both rows create a project of the same name, so only the start of the key is compared: the
    // initials of "Loyalty app".
    QVERIFY(project.json()["key"].toString().startsWith("LA"));
    for (const QJsonValue &member : project.json()["project_members"].toArray()) {
        if (member["user_id"] == m_ids["po"])
            QCOMPARE(member["roles"].toArray(), (QJsonArray{"po", "stakeholder"}));
    }
    const auto tree = clientFor("dev").get("/rest/v1/files?select=id&order=id.asc&project_id=eq." + id);
    QStringList ids;
    for (const QJsonValue &row : tree.json().array())
        ids.append(row["id"].toString());
    QCOMPARE(ids, files);
    const auto versions = clientFor("dev").get("/rest/v1/file_versions?select=file_id,v,status,content,author&project_id=eq." + id + "&file_id=eq." + files.first());
    const QJsonObject first = versions.json().array().first().toObject();
    // For the starter the first file is `arch`, an empty draft. For the blank seed it is `readme`,
    // approved and filled from the name and description.
    QCOMPARE(first.value("status").toString(), seed == "starter" ? "draft" : "approved");
    QCOMPARE(first.value("content").toString(), seed == "starter" ? QString() : "# Loyalty app\n\nPoints for regulars.\n");
    QCOMPARE(first.value("author").toString(), "Vantoly");
    const auto activity = clientFor("dev").get("/rest/v1/project_records?select=data&collection=eq.activity&project_id=eq." + id);
    QCOMPARE(activity.json().array().first()["data"]["text"].toString(), "created the project");
    QCOMPARE(activity.json().array().first()["data"]["who"].toString(), "Pat Owner");
    // A user outside the project gets an empty list, so its existence isn't given away.
    QCOMPARE(clientFor("outsider").get("/rest/v1/projects?select=id&id=eq." + id).json().array().size(), 0);
}

// Bodies are raw JSON text so that malformed members can be written too. `$po`, `$outsider` and
// `$ws` stand for ids that createProjectRefusals() fills in.
void TestWebApi::createProjectRefusals_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // A valid entry for the caller, so that in the rows using it the refusal comes from the part
    // under test.
    const QString me = R"({"personId":"$po","roles":["po"],"admin":true})";
    QTest::addRow("empty name") << "po" << R"({"name":"  ","seed":"blank","members":[)" + me + "]}" << 400 << "Give the project a name.";
    QTest::addRow("name of 61 characters") << "po" << R"({"name":")" + QString(61, u'x') + R"(","seed":"blank","members":[)" + me + "]}"
                                           << 400 << "A project name has at most 60 characters.";
    // The raw string keeps `\r\n` as JSON escapes, so the line break appears only once the server
    // parses the body.
    QTest::addRow("name with a line break") << "po" << R"({"name":"A\r\nB","seed":"blank","members":[)" + me + "]}"
                                            << 400 << "A project name can't hold line breaks, tabs or other control characters.";
    // A zero-width space isn't trimmed away like ordinary blanks, so this name fails as a control
    // character and not as an empty one.
    QTest::addRow("name of a zero-width space") << "po" << R"({"name":"\u200b","seed":"blank","members":[)" + me + "]}"
                                                << 400 << "A project name can't hold line breaks, tabs or other control characters.";
    QTest::addRow("description of 2001 characters")
        << "po" << R"({"name":"X","description":")" + QString(2001, u'd') + R"(","seed":"blank","members":[)" + me + "]}"
        << 400 << "A project description has at most 2000 characters.";
    QTest::addRow("roles as one word") << "po" << R"({"name":"X","seed":"blank","members":[{"personId":"$po","roles":"po","admin":true}]})"
                                       << 400 << "Every role must be one of the project roles.";
    QTest::addRow("no roles") << "po" << R"({"name":"X","seed":"blank","members":[{"personId":"$po","roles":[],"admin":true}]})"
                              << 400 << "Every role must be one of the project roles.";
    QTest::addRow("caller not listed") << "po" << R"({"name":"X","seed":"blank","members":[]})" << 400 << "You must be on the project you start.";
    QTest::addRow("unknown role") << "po" << R"({"name":"X","seed":"blank","members":[{"personId":"$po","roles":["boss"],"admin":true}]})"
                                  << 400 << "Every role must be one of the project roles.";
    // The caller's own entry is fine; the second member isn't in the workspace, which refuses the
    // whole project.
    QTest::addRow("outsider added") << "po" << R"({"name":"X","seed":"blank","members":[)" + me + R"(,{"personId":"$outsider","roles":["qa"],"admin":false}]})"
                                    << 403 << "Everyone on the project must be in the workspace.";
    QTest::addRow("someone else's workspace") << "outsider" << R"({"name":"X","seed":"blank","workspaceId":"$ws","members":[{"personId":"$outsider","roles":["po"],"admin":true}]})"
                                              << 403 << "You can only start projects in your own workspaces.";
}

void TestWebApi::createProjectRefusals()
{
    QFETCH(QString, who);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    body.replace("$po", m_ids["po"]).replace("$outsider", m_ids["outsider"]);
    body.replace("$ws", m_server.database().scalar("SELECT workspace_id FROM projects WHERE id = ?", {m_project}).toString());
    // Counted before and after the request, so a refusal that still left a half-made project would
    // show.
    const int before = m_server.database().scalar("SELECT count(*) FROM projects").toInt();
    const auto reply = clientFor(who).send("POST", "/api/projects", body.toUtf8());
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().object(), (QJsonObject{{"error", error}}));
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM projects").toInt(), before);
}

void TestWebApi::createProjectWithoutDescription()
{
    // Leaves out the workspace as well as the description; both are optional.
    const QJsonObject body{{"name", "Quiet"}, {"seed", "blank"},
                           {"members", QJsonArray{QJsonObject{{"personId", m_ids["po"]}, {"roles", QJsonArray{"po"}}, {"admin", true}}}}};
    const auto reply = clientFor("po").send("POST", "/api/projects", compact(body));
    QCOMPARE(reply.status, 201);
    const QString id = reply.json().object().value("dbId").toString();
    QCOMPARE(m_server.database().scalar("SELECT description FROM projects WHERE id = ?", {id}).toString(), QString(""));
    // The readme is the heading, a blank line, the description and a newline. With an empty
    // description that leaves three newlines in a row.
    QCOMPARE(m_server.database().scalar("SELECT content FROM file_versions WHERE project_id = ?", {id}).toString(), "# Quiet\n\n\n");
}

// A project whose members list names no admin still has one: its creator.
void TestWebApi::creatorIsTheProjectsAdmin()
{
    // Both members are sent with `admin` false, and the server has to make "po" an admin all the
    // same.
    const QJsonObject body{{"name", "Headless"}, {"seed", "blank"},
                           {"members", QJsonArray{QJsonObject{{"personId", m_ids["po"]}, {"roles", QJsonArray{"po"}}, {"admin", false}},
                                                  QJsonObject{{"personId", m_ids["dev"]}, {"roles", QJsonArray{"developer"}}, {"admin", false}}}}};
    const auto reply = clientFor("po").send("POST", "/api/projects", compact(body));
    QCOMPARE(reply.status, 201);
    const QString id = reply.json().object().value("dbId").toString();
    const QString admins = "SELECT group_concat(user_id) FROM project_members WHERE project_id = ? AND is_admin = 1";
    // group_concat() joins all admins into one text, so this matches only when "po" is the single
    // one.
    QCOMPARE(m_server.database().scalar(admins, {id}).toString(), m_ids["po"]);
    QCOMPARE(clientFor("po").send("DELETE", "/api/projects/" + id).status, 204);
}

// Fills a project with members, a chat turn, a job and two stored files, then checks who may
// delete it, that all of this goes with it, and that another project's file stays.
void TestWebApi::deleteProject()
{
    const QString project = m_server.createProject({}, "Doomed", "");
    m_server.addProjectMember(project, m_ids["po"], {"po"}, true);
    m_server.addProjectMember(project, m_ids["dev"], {"developer"});
    const Turn turn = queueTurn("dev", project, "chat", "Hello");
    const QList<std::pair<QByteArray, QByteArray>> png{{"content-type", "image/png"}};
    QCOMPARE(clientFor("dev").send("POST", "/storage/v1/object/project-files/" + project + "/blob-1/a.txt", "doomed").status, 200);
    QCOMPARE(clientFor("po").send("POST", "/storage/v1/object/project-logos/" + project + "/logo-1.png", QByteArray("\x89PNG\r\n\x1a\n", 8), png).status, 200);
    // The same path below the project's id as in the doomed project, so a deletion that looked at
    // the file's name alone would be caught.
    const QString kept = "/storage/v1/object/project-files/" + m_project + "/blob-1/a.txt";
    QCOMPARE(clientFor("dev").send("POST", kept, "kept").status, 200);
    const QDir blobs(m_server.dataDir() + "/storage");
    // Taken after all three uploads, so the deletion has to bring it down by exactly two: the text
    // file and the logo.
    const qsizetype blobCount = blobs.entryList(QDir::Files).size();
    // An outsider is told that the project doesn't exist, while "dev", who can see it, is told why
    // it can't be deleted. Both come before the real deletion, which then shows that the project
    // was still there.
    QCOMPARE(clientFor("outsider").send("DELETE", "/api/projects/" + project).status, 404);
    const auto refused = clientFor("dev").send("DELETE", "/api/projects/" + project);
    QCOMPARE(refused.status, 403);
    QCOMPARE(refused.json().object(), (QJsonObject{{"error", "Only the project's admins and PM can delete it."}}));
    QCOMPARE(clientFor("po").send("DELETE", "/api/projects/" + project).status, 204);
    // An empty object means that the row is gone, not merely marked as failed.
    QVERIFY(job(turn.jobId).isEmpty());
    QVERIFY(chatRow(project, turn.replyId).isEmpty());
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM project_members WHERE project_id = ?", {project}).toInt(), 0);
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM storage_objects WHERE key LIKE ?", {project + "%"}).toInt(), 0);
    // Checks the directory itself, since removing only the database rows would leave the files on
    // disk.
    QCOMPARE(blobs.entryList(QDir::Files).size(), blobCount - 2);
    const auto still = clientFor("dev").get(kept);
    QCOMPARE(still.status, 200);
    QCOMPARE(still.body, QByteArray("kept"));
    // Deleting again finds nothing, even for the former admin.
    QCOMPARE(clientFor("po").send("DELETE", "/api/projects/" + project).status, 404);
}

QTEST_GUILESS_MAIN(TestWebApi)
#include "tst_web_api.moc"
