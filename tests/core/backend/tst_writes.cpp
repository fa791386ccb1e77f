/*
 * Checks the helpers behind uploads, projects and invitations: choosing names, sorting uploads
 * into kinds, building cache paths, writing request bodies and reading replies. Four of the tests
 * are table-driven: a slot ending in _data fills the rows, and the slot with the same name then
 * runs once per row and fetches the columns by name. The payload and reply tests compare values
 * built in place. Nothing here sends a request; the one piece of shared state is the backend
 * configuration, which the payload test sets before it asks for invitation links.
 */
#include "core/backend/backend.h"
#include "core/backend/blob_cache.h"
#include "core/rows/json_fields.h"
#include "core/backend/writes.h"
#include "core/backend/writes_payloads.h"

#include <QJsonArray>
#include <QTest>

class TestWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uniqueName_data();
    void uniqueName();
    void safeName_data();
    void safeName();
    void classify_data();
    void classify();
    void blobCachePath_data();
    void blobCachePath();
    void payloads();
    void replies();
};

// A name counts as taken regardless of letter case, while the result keeps the case of the wanted
// name. Numbering starts at 2 and moves on past taken numbers: with "plan.md" and "PLAN-2.md"
// present, "Plan.md" becomes "Plan-3.md".
void TestWrites::uniqueName_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("among");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << QStringLiteral("Plan.md") << QStringList{"notes.md"} << QStringLiteral("Plan.md");
    QTest::newRow("taken ignoring case") << QStringLiteral("Plan.md") << QStringList{"plan.MD"} << QStringLiteral("Plan-2.md");
    QTest::newRow("next free number") << QStringLiteral("Plan.md") << QStringList{"plan.md", "PLAN-2.md"} << QStringLiteral("Plan-3.md");
    QTest::newRow("no extension") << QStringLiteral("README") << QStringList{"readme"} << QStringLiteral("README-2");
    // The number goes before the last dot, so the name splits into "archive.tar" and ".gz".
    QTest::newRow("last extension only") << QStringLiteral("archive.tar.gz") << QStringList{"archive.tar.gz"} << QStringLiteral("archive.tar-2.gz");
    // A dot in first position starts the name and not an extension; otherwise the result would be
    // "-2.env".
    QTest::newRow("leading dot is no extension") << QStringLiteral(".env") << QStringList{".env"} << QStringLiteral(".env-2");
    QTest::newRow("nothing to avoid") << QStringLiteral("a.md") << QStringList{} << QStringLiteral("a.md");
}

void TestWrites::uniqueName()
{
    QFETCH(QString, wanted);
    QFETCH(QStringList, among);
    QFETCH(QString, expected);
    QCOMPARE(Writes::uniqueName(wanted, among), expected);
}

// Dots, spaces, hyphens and letters beyond ASCII survive, while other characters turn into
// underscores. Dots alone are harmless once the slashes between them are gone.
void TestWrites::safeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // The two characters ")?" give a single underscore, so a run of replaced characters collapses
    // into one.
    QTest::newRow("brackets and question mark") << QStringLiteral("Q3 plan (final)?.pdf") << QStringLiteral("Q3 plan _final_.pdf");
    QTest::newRow("slashes and dots") << QStringLiteral("../../etc/passwd") << QStringLiteral(".._.._etc_passwd");
    QTest::newRow("letters of any script") << QStringLiteral("Übersicht_café-1.png") << QStringLiteral("Übersicht_café-1.png");
}

void TestWrites::safeName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Writes::safeName(name), expected);
}

void TestWrites::classify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mime");

    // Sized from the constant itself, so the two boundary rows follow if the limit changes:
    // exactly maxTextBytes is still text, one byte more is a blob.
    const QByteArray limit(Writes::maxTextBytes, 'a');
    QTest::newRow("markdown, any case") << QStringLiteral("Notes.MD") << QByteArray("# Notes\n") << QStringLiteral("markdown") << QStringLiteral("text/markdown");
    QTest::newRow("markdown at the limit") << QStringLiteral("big.md") << limit << QStringLiteral("markdown") << QStringLiteral("text/markdown");
    QTest::newRow("markdown one byte over") << QStringLiteral("big.md") << limit + 'a' << QStringLiteral("blob") << QStringLiteral("text/markdown");
    // A lone 0xE9 byte at the end is an incomplete UTF-8 sequence. The content only changes the
    // kind to blob; the MIME type still follows the name.
    QTest::newRow("markdown, not UTF-8") << QStringLiteral("bad.md") << QByteArray("caf\xe9") << QStringLiteral("blob") << QStringLiteral("text/markdown");
    QTest::newRow("csv") << QStringLiteral("data.csv") << QByteArray("a,b\n") << QStringLiteral("csv") << QStringLiteral("text/csv");
    QTest::newRow("json") << QStringLiteral("data.json") << QByteArray("{}") << QStringLiteral("text") << QStringLiteral("application/json");
    QTest::newRow("yaml") << QStringLiteral("a.yaml") << QByteArray("a: 1") << QStringLiteral("text") << QStringLiteral("application/x-yaml");
    QTest::newRow("other text type") << QStringLiteral("main.cpp") << QByteArray("int main() {}") << QStringLiteral("text") << QStringLiteral("text/x-c++src");
    QTest::newRow("image") << QStringLiteral("photo.png") << QByteArray("\x89PNG") << QStringLiteral("blob") << QStringLiteral("image/png");
    // Readable bytes are not enough to count as text: with no type known for the name, even "hi"
    // is stored as a blob.
    QTest::newRow("unknown extension") << QStringLiteral("thing.zzqx") << QByteArray("hi") << QStringLiteral("blob") << QStringLiteral("application/octet-stream");
    QTest::newRow("no extension") << QStringLiteral("Makefile-ish") << QByteArray("hi") << QStringLiteral("blob") << QStringLiteral("application/octet-stream");
}

void TestWrites::classify()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, mime);

    const Writes::Upload upload = Writes::classify(name, bytes);
    QCOMPARE(upload.kind, kind);
    QCOMPARE(upload.mime, mime);
    // The decoded text is present exactly when the kind is not blob. Encoding it again must give
    // the same bytes, so nothing is lost on the way through QString.
    QCOMPARE(upload.text.has_value(), kind != QLatin1String("blob"));
    if (upload.text)
        QCOMPARE(upload.text->toUtf8(), bytes);
}

// The name and the ids are treated differently. A slash or backslash in the name is replaced, so
// "../../x" becomes the single component ".._.._x", whereas an id that is empty, climbs or holds a
// slash gives no path at all. A name of "." or ".." is refused too, since replacing characters
// would leave it unchanged.
void TestWrites::blobCachePath_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringLiteral("p1") << QStringLiteral("u-1") << QStringLiteral("Q3 plan.pdf") << QStringLiteral("/cache/blobs/p1/u-1/Q3 plan.pdf");
    QTest::newRow("slashes in the name stay in the folder") << QStringLiteral("p1") << QStringLiteral("u-1") << QStringLiteral("../../x") << QStringLiteral("/cache/blobs/p1/u-1/.._.._x");
    QTest::newRow("backslash in the name") << QStringLiteral("p1") << QStringLiteral("u-1") << QStringLiteral("a\\b") << QStringLiteral("/cache/blobs/p1/u-1/a_b");
    QTest::newRow("name is ..") << QStringLiteral("p1") << QStringLiteral("u-1") << QStringLiteral("..") << QStringLiteral("");
    QTest::newRow("name is .") << QStringLiteral("p1") << QStringLiteral("u-1") << QStringLiteral(".") << QStringLiteral("");
    QTest::newRow("empty name") << QStringLiteral("p1") << QStringLiteral("u-1") << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("file id climbs") << QStringLiteral("p1") << QStringLiteral("..") << QStringLiteral("a.pdf") << QStringLiteral("");
    QTest::newRow("file id holds a slash") << QStringLiteral("p1") << QStringLiteral("a/b") << QStringLiteral("a.pdf") << QStringLiteral("");
    QTest::newRow("empty project id") << QStringLiteral("") << QStringLiteral("u-1") << QStringLiteral("a.pdf") << QStringLiteral("");
}

void TestWrites::blobCachePath()
{
    QFETCH(QString, projectId);
    QFETCH(QString, fileId);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // A refused path arrives as an empty optional and is turned into a null QString, which Qt
    // compares equal to an empty one. That is why the table can write a refusal as an empty
    // expected path.
    QCOMPARE(BlobCache::path(QStringLiteral("/cache"), projectId, fileId, name).value_or(QString()), expected);
}

void TestWrites::payloads()
{
    Writes::ProjectBody body{"Atlas", "A map", "starter", {{"u1", {}, true}}, std::nullopt};
    // The unset workspace id must leave no key behind, while the empty role list is still written
    // as an array. The extra parentheses keep the preprocessor from splitting the braced list at
    // its commas.
    QCOMPARE(body.toJson(), (QJsonObject{{"name", "Atlas"}, {"description", "A map"}, {"seed", "starter"},
                                         {"members", QJsonArray{QJsonObject{{"personId", "u1"}, {"roles", QJsonArray()}, {"admin", true}}}}}));
    body.workspaceId = QStringLiteral("w1");
    QCOMPARE(body.toJson().value("workspaceId"), QJsonValue("w1"));
    QCOMPARE(Writes::WorkspaceParams({"Team", false}).toJson(), (QJsonObject{{"ws_name", "Team"}, {"join_by_domain", false}}));
    // The boolean is sent as a role name: true becomes "admin" in member_role.
    QCOMPARE(Writes::InviteParams({"w1", {"a@x.io"}, true}).toJson(),
             (QJsonObject{{"w", "w1"}, {"emails", QJsonArray{"a@x.io"}}, {"member_role", "admin"}}));
    // An address without a token is written without the token key, not with a null.
    const Writes::EmailBody email{{{"a@x.io", std::nullopt}, {"b@x.io", QStringLiteral("t1")}}};
    QCOMPARE(email.toJson(), (QJsonObject{{"invites", QJsonArray{QJsonObject{{"email", "a@x.io"}}, QJsonObject{{"email", "b@x.io"}, {"token", "t1"}}}}}));
    const Writes::EmailBody toProject{{{"a@x.io", std::nullopt}}, QStringLiteral("p1")};
    QCOMPARE(toProject.toJson().value("projectId"), QJsonValue("p1"));
    // One outcome per row: a link from a token, e-mailed only for the exact address.
    Backend::configureForTesting(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("key"), QUrl(QStringLiteral("https://vantoly.test")));
    // The backend has to be configured first, because the link is built on the last URL given
    // there. The first row has a token and so gets a link, but its address differs in letter case
    // from the e-mailed one and counts as not e-mailed. The second row has no token, hence no
    // link, and its address matches.
    const QList<Writes::Invited> outcomes = Writes::outcomes(
        {{"a@x.io", QStringLiteral("t1"), "invited"}, {"b@x.io", std::nullopt, "member"}}, {QStringLiteral("A@x.io"), QStringLiteral("b@x.io")});
    QCOMPARE(outcomes.at(0).link, QUrl(QStringLiteral("https://vantoly.test/join/t1")));
    QVERIFY(!outcomes.at(0).emailed);
    QCOMPARE(outcomes.at(1).link, std::nullopt);
    QVERIFY(outcomes.at(1).emailed);
}

void TestWrites::replies()
{
    QCOMPARE(Writes::Made::fromJson(QJsonObject{{"dbId", "p1"}, {"extra", 1}}).dbId, QStringLiteral("p1"));
    // Unknown keys are ignored, but a number where a string belongs is an error and is not
    // converted.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Writes::Made::fromJson(QJsonObject{{"dbId", 5}}));
    QCOMPARE(Writes::Emailed::fromJson(QJsonObject{{"emailed", QJsonArray()}}).emailed, QStringList());
    // An empty list is a valid answer; a missing list is not, so the two can't be confused.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Writes::Emailed::fromJson(QJsonObject()));
    const QJsonArray rows{QJsonObject{{"email", "a@x.io"}, {"token", QJsonValue::Null}, {"status", "invited"}}};
    QCOMPARE(Json::decodeList<Writes::InviteRow>(rows), (QList<Writes::InviteRow>{{"a@x.io", std::nullopt, "invited"}}));
    // A null token reads as no token, but a row that lacks its keys makes the whole list fail
    // instead of being skipped.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, Json::decodeList<Writes::InviteRow>(QJsonArray{QJsonObject{{"email", "a@x.io"}}}));
    QCOMPARE(Writes::Failure(QStringLiteral("No.")).message(), QStringLiteral("No."));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWrites)
#include "tst_writes.moc"
