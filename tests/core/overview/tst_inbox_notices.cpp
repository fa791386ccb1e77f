/*
 * Checks which notices InboxNotices makes and how they read, without a server or a user interface.
 * Drafts and chat changes stand in the data tables as short strings and JSON, and two helpers turn
 * them into the structs the tested functions take. Both kinds of notice depend on what came
 * before, so their tests play a sequence and carry the state along: announce() returns the next
 * set of seen drafts, while watchReply() changes the set it is given. Titles are compared in
 * order, per load for drafts and over the whole sequence for replies.
 */
#include "core/overview/inbox_notices.h"
#include "platform/hosted/realtime_channel.h"

#include <QJsonDocument>
#include <QTest>

using InboxNotices::Notice;

namespace {

Project project(const QString &id, const QString &name)
{
    Project result;
    result.id = id;
    result.name = name;
    return result;
}

//! "<project>/<file>@<v>" with an optional " note"; the project is named after its id.
Inbox::Draft draft(const QString &entry)
{
    // Splits at the first space, so a note may hold spaces itself. "p1/brief@12 Tightened scope"
    // gives project "p1", file "brief", version 12 and note "Tightened scope"; without a space the
    // note is empty.
    const QString keyPart = entry.section(QLatin1Char(' '), 0, 0);
    const QString projectId = keyPart.section(QLatin1Char('/'), 0, 0);
    const QString fileId = keyPart.section(QLatin1Char('/'), 1).section(QLatin1Char('@'), 0, 0);
    // The project name is the id in capitals, so "P1" in a body shows that the name was used and
    // not the id.
    return {project(projectId, projectId.toUpper()), fileId, fileId + QStringLiteral(".md"),
            keyPart.section(QLatin1Char('@'), 1).toLongLong(), QStringLiteral("Ann"), entry.section(QLatin1Char(' '), 1)};
}

//! One load: the drafts it found, whether the projects were there, the titles it announces.
struct Load
{
    QStringList drafts;
    bool loaded = true;
    // Titles expected from this load alone, not added up over the earlier ones.
    QStringList announced;
};

//! One chat change: "insert" or "update" (or "delete") and the row as JSON.
struct Event
{
    QString type;
    QString row;
};

// A type text other than insert and update becomes a Delete, whose record stays empty. Row text
// that is not a JSON object also gives an empty record, so a mistyped row looks like a change
// without fields.
Hosted::PostgresChange change(const Event &event)
{
    Hosted::PostgresChange result;
    result.type = event.type == QLatin1String("insert")   ? Hosted::PostgresChange::Type::Insert
                  : event.type == QLatin1String("update") ? Hosted::PostgresChange::Type::Update
                                                          : Hosted::PostgresChange::Type::Delete;
    if (result.type != Hosted::PostgresChange::Type::Delete)
        result.record = QJsonDocument::fromJson(event.row.toUtf8()).object();
    return result;
}

} // namespace

// The macro has to stand at global scope and needs the complete types, so it comes after the
// anonymous namespace. It lets addColumn() and QFETCH carry these lists.
Q_DECLARE_METATYPE(QList<Load>)
Q_DECLARE_METATYPE(QList<Event>)

class TestInboxNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the _data slot first and then the slot of the same name once per row, so the
    // names of a pair must keep matching.
    void draftTexts_data();
    void draftTexts();
    void announcements_data();
    void announcements();
    void replyWatch_data();
    void replyWatch();
};

void TestInboxNotices::draftTexts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    QTest::newRow("with a note") << "p1/brief@12 Tightened scope" << "brief.md v12 needs you"
                                 << "Ann drafted it in P1: Tightened scope";
    QTest::newRow("empty note ends after the project") << "p1/brief@3" << "brief.md v3 needs you" << "Ann drafted it in P1.";
}

void TestInboxNotices::draftTexts()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, body);

    const Inbox::Draft waiting = draft(entry);
    const Notice notice = InboxNotices::draftNotice(waiting);
    QCOMPARE(notice.title, title);
    QCOMPARE(notice.body, body);
    // The project id is written out, so each entry in the table has to start with "p1/".
    const QVariantMap info{{"projectId", "p1"}, {"fileId", waiting.fileId}, {"chat", false}};
    QCOMPARE(notice.info, info);
    // The key holds project, file and version, which is why a new version of a known file counts
    // as a new draft.
    QCOMPARE(InboxNotices::key(waiting), entry.section(QLatin1Char(' '), 0, 0));
}

void TestInboxNotices::announcements_data()
{
    QTest::addColumn<QList<Load>>("loads");

    QTest::newRow("the first load announces nothing")
        << QList<Load>{{{"p/a@1", "p/b@1", "p/c@1"}, true, {}}, {{"p/a@1", "p/b@1", "p/c@1"}, true, {}}};
    QTest::newRow("a new draft, in list order")
        << QList<Load>{{{"p/a@1"}, true, {}}, {{"p/b@1", "p/a@1", "p/c@2"}, true, {"b.md v1 needs you", "c.md v2 needs you"}}};
    QTest::newRow("a new version of a listed draft")
        << QList<Load>{{{"p/a@2"}, true, {}}, {{"p/a@3"}, true, {"a.md v3 needs you"}}};
    // The empty second load replaces the seen set instead of adding to it, so p/a@1 is new again
    // in the third. A set that only grew would stay silent here.
    QTest::newRow("drop-out and return")
        << QList<Load>{{{"p/a@1"}, true, {}}, {{}, true, {}}, {{"p/a@1"}, true, {"a.md v1 needs you"}}};
    // The first load must leave an empty set, not an unset one; otherwise the second would count
    // as the first and p/a@1 would go unannounced.
    QTest::newRow("an empty first load still counts as seen")
        << QList<Load>{{{}, true, {}}, {{"p/a@1"}, true, {"a.md v1 needs you"}}};
    // A load before the account's projects arrived finds nothing and must not make
    // every waiting draft look new.
    QTest::newRow("before the projects arrived")
        << QList<Load>{{{}, false, {}}, {{"p/a@1", "p/b@1"}, true, {}}, {{"p/a@1", "p/b@1"}, true, {}}};
    // The second load must hand back the set with p/a@1 unchanged. If it stored its own empty
    // list, the third load would announce a.md along with b.md.
    QTest::newRow("projects gone again later keep what was seen")
        << QList<Load>{{{"p/a@1"}, true, {}}, {{}, false, {}}, {{"p/a@1", "p/b@1"}, true, {"b.md v1 needs you"}}};
}

void TestInboxNotices::announcements()
{
    QFETCH(QList<Load>, loads);

    // Unset means that no load has counted yet, which differs from an empty set. Each result goes
    // into the next call, as the rows depend on that chain.
    std::optional<QSet<QString>> seen;
    for (qsizetype i = 0; i < loads.size(); ++i) {
        QList<Inbox::Draft> drafts;
        for (const QString &entry : loads[i].drafts)
            drafts.append(draft(entry));
        const InboxNotices::Announcement result = InboxNotices::announce(seen, drafts, loads[i].loaded);
        QStringList titles;
        for (const Notice &notice : result.notices)
            titles.append(notice.title);
        // QVERIFY2 names the failing load, counted from 0, and the titles it gave, which a plain
        // comparison would not tell.
        QVERIFY2(titles == loads[i].announced, qPrintable(QStringLiteral("load %1: %2").arg(i).arg(titles.join(", "))));
        seen = result.seen;
    }
}

void TestInboxNotices::replyWatch_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("bodies");

    const QString streaming = R"({"id":"m1","role":"assistant","streaming":true,"project_id":"p1","text":""})";
    // The text goes in as raw JSON with its own quotes, so a row can also pass a number. One arg()
    // call fills both places, so a percent sign in the text is not taken for a place marker.
    const auto done = [](const QString &text, const QString &projectId = QStringLiteral("p1")) {
        return QStringLiteral(R"({"id":"m1","role":"assistant","streaming":false,"project_id":"%1","text":%2})")
            .arg(projectId, text);
    };

    QTest::newRow("seen streaming, then finished")
        << QList<Event>{{"insert", streaming}, {"update", streaming}, {"update", done(R"("First line\nsecond")")}}
        << QStringList{"Vantoly replied in Shop"} << QStringList{"First line"};
    QTest::newRow("missed insert made up by a streaming update")
        << QList<Event>{{"update", streaming}, {"update", done(R"("Done")")}} << QStringList{"Vantoly replied in Shop"}
        << QStringList{"Done"};
    // The first finished update ends the watch on m1, so the later text "B" makes no second
    // notice.
    QTest::newRow("announced once") << QList<Event>{{"insert", streaming}, {"update", done(R"("A")")}, {"update", done(R"("B")")}}
                                    << QStringList{"Vantoly replied in Shop"} << QStringList{"A"};
    // m1 was never seen streaming, so a later change to a finished message stays silent.
    QTest::newRow("inserted already finished") << QList<Event>{{"insert", done(R"("A")")}, {"update", done(R"("A")")}}
                                               << QStringList{} << QStringList{};
    QTest::newRow("role user")
        << QList<Event>{{"insert", R"({"id":"m1","role":"user","streaming":true})"},
                        {"update", R"({"id":"m1","role":"user","streaming":true})"},
                        {"update", R"({"id":"m1","role":"user","streaming":false,"project_id":"p1","text":"x"})"}}
        << QStringList{} << QStringList{};
    QTest::newRow("numeric id")
        << QList<Event>{{"insert", R"({"id":7,"role":"assistant","streaming":true})"},
                        {"update", R"({"id":7,"role":"assistant","streaming":false,"project_id":"p1","text":"x"})"}}
        << QStringList{} << QStringList{};
    // The text "true" is not the JSON boolean, so m1 is not watched and its finished update makes
    // no notice.
    QTest::newRow("streaming as text is not streaming")
        << QList<Event>{{"insert", R"({"id":"m1","role":"assistant","streaming":"true"})"}, {"update", done(R"("x")")}}
        << QStringList{} << QStringList{};
    // Empty lines are skipped and the carriage return is dropped, but the spaces before "Hello"
    // stay.
    QTest::newRow("CRLF and blank first lines")
        << QList<Event>{{"insert", streaming}, {"update", done(R"("\r\n\n\r\n  Hello\r\nthere")")}}
        << QStringList{"Vantoly replied in Shop"} << QStringList{"  Hello"};
    QTest::newRow("no line at all") << QList<Event>{{"insert", streaming}, {"update", done(R"("\n\n")")}}
                                    << QStringList{"Vantoly replied in Shop"} << QStringList{"Your answer is ready."};
    QTest::newRow("text of another type") << QList<Event>{{"insert", streaming}, {"update", done("42")}}
                                          << QStringList{"Vantoly replied in Shop"} << QStringList{"Your answer is ready."};
    QTest::newRow("a 500-character line is cut to 180")
        << QList<Event>{{"insert", streaming}, {"update", done('"' + QString(500, QLatin1Char('x')) + '"')}}
        << QStringList{"Vantoly replied in Shop"} << QStringList{QString(180, QLatin1Char('x'))};
    // Each flag is one user-perceived character of several code units.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    // A flag takes four UTF-16 code units, so 200 flags are 800 units and the expected 180 flags
    // are 720. A cut at 180 units would leave just 45 flags.
    QString flags;
    for (int i = 0; i < 200; ++i)
        flags += flag;
    QString cut;
    for (int i = 0; i < 180; ++i)
        cut += flag;
    QTest::newRow("cut by user-perceived characters")
        << QList<Event>{{"insert", streaming}, {"update", done('"' + flags + '"')}} << QStringList{"Vantoly replied in Shop"}
        << QStringList{cut};
    QTest::newRow("a project not in the list")
        << QList<Event>{{"insert", streaming}, {"update", done(R"("Hi")", "p9")}}
        << QStringList{"Vantoly replied in your project"} << QStringList{"Hi"};
    // The second event has no project id and no streaming flag. It makes no notice but still ends
    // the watch on m1, so the complete update after it makes none either.
    QTest::newRow("without a project id")
        << QList<Event>{{"insert", streaming}, {"update", R"({"id":"m1","role":"assistant","text":"Hi"})"},
                        {"update", done(R"("Hi")")}}
        << QStringList{} << QStringList{};
    QTest::newRow("a delete does nothing") << QList<Event>{{"insert", streaming}, {"delete", ""}, {"update", done(R"("Hi")")}}
                                           << QStringList{"Vantoly replied in Shop"} << QStringList{"Hi"};
}

void TestInboxNotices::replyWatch()
{
    QFETCH(QList<Event>, events);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, bodies);

    const QList<Project> projects{project("p1", "Shop")};
    // Holds the ids of replies still being written. One set must serve the whole sequence, since a
    // finished update is announced only if an earlier event put its id here.
    QSet<QString> writing;
    QStringList gotTitles, gotBodies;
    for (const Event &event : events) {
        if (const std::optional<Notice> notice = InboxNotices::watchReply(writing, change(event), projects)) {
            gotTitles.append(notice->title);
            gotBodies.append(notice->body);
            const QVariantMap info{{"projectId", "p1"}, {"fileId", ""}, {"chat", true}};
            // The expected map names p1, so the notice for p9, titled "your project", is left out
            // of this check.
            if (notice->title.endsWith(QLatin1String("Shop")))
                QCOMPARE(notice->info, info);
        }
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotBodies, bodies);
}

QTEST_GUILESS_MAIN(TestInboxNotices)
#include "tst_inbox_notices.moc"
