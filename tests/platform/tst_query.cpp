/*
 * Pins down what the Query builder makes of a chain of calls: the verb, the encoded URL, the
 * Prefer header and the JSON body. Each row of the first table builds a finished request, and
 * request() compares its parts with literal bytes, using a Transport only to form the URL, so
 * nothing is sent. The second table tests by itself the quoting that in() needs for the items of a
 * list.
 */
#include "platform/hosted/query.h"

#include <QJsonArray>
#include <QTest>

using Hosted::Query;

// Lets a data table carry a Request as a column, since QTest stores its cells by meta type. It has
// to stand before the first use in addColumn() and QFETCH.
Q_DECLARE_METATYPE(Hosted::Request)

class TestQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void request_data();
    void request();
    void listValue_data();
    void listValue();
};

void TestQuery::request_data()
{
    QTest::addColumn<Hosted::Request>("request");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("body");

    const QString members = QStringLiteral("project_members");
    // Both order() calls end up in one order parameter, in the order they were made, so created_at
    // sorts first and name breaks ties. Commas and parentheses inside a value are percent-encoded.
    QTest::newRow("select with embed, spaces dropped, order with nulls")
        << Query(QStringLiteral("projects"))
               .select(QStringLiteral("id, name, project_members(user_id, roles)"))
               .order(QStringLiteral("created_at"), Query::Direction::Descending, Query::Nulls::Last)
               .order(QStringLiteral("name"), Query::Direction::Ascending, Query::Nulls::First)
               .request()
        << QByteArray("GET")
        << QByteArray("http://h/base/rest/v1/projects?select=id%2Cname%2Cproject_members%28user_id%2Croles%29"
                      "&order=created_at.desc.nullslast%2Cname.asc.nullsfirst")
        << QByteArray() << QByteArray();
    QTest::newRow("plain select is all columns")
        << Query(QStringLiteral("profiles")).request()
        << QByteArray("GET") << QByteArray("http://h/base/rest/v1/profiles?select=*") << QByteArray() << QByteArray();
    // In a query string a plus sign reads as a space. The space in "x y+z" may therefore be sent
    // as "+", but the real plus has to become %2B: "x+y%2Bz".
    QTest::newRow("eq and neq values encoded, plus kept apart from space")
        << Query(QStringLiteral("t")).eq(QStringLiteral("e"), QStringLiteral("ä/&=?")).neq(QStringLiteral("b"), QStringLiteral("x y+z")).request()
        << QByteArray("GET") << QByteArray("http://h/base/rest/v1/t?select=*&e=eq.%C3%A4%2F%26%3D%3F&b=neq.x+y%2Bz")
        << QByteArray() << QByteArray();
    // Only the items that need quotes get them. 1 stays bare, a,b becomes "a,b", and the quote
    // inside the third item gets a backslash before the whole is percent-encoded.
    QTest::newRow("in with reserved characters quoted")
        << Query(QStringLiteral("t")).in(QStringLiteral("c"), {QStringLiteral("1"), QStringLiteral("a,b"), QStringLiteral("q\"t")}).request()
        << QByteArray("GET") << QByteArray("http://h/base/rest/v1/t?select=*&c=in.%281%2C%22a%2Cb%22%2C%22q%5C%22t%22%29")
        << QByteArray() << QByteArray();
    // Both ends of range() are included, so 20 to 29 becomes offset=20 and limit=29-20+1=10.
    // Filters appear in the order of the calls, and isNot() puts "not." in front of the operator.
    QTest::newRow("is, not is, gte, embedded filter, range")
        << Query(QStringLiteral("files")).select(QStringLiteral("id"))
               .is(QStringLiteral("parent_id"), Query::Is::Null)
               .isNot(QStringLiteral("story"), Query::Is::Null)
               .gte(QStringLiteral("v"), QStringLiteral("2"))
               .eq(members + QStringLiteral(".user_id"), QStringLiteral("u1"))
               .range(20, 29)
               .request()
        << QByteArray("GET")
        << QByteArray("http://h/base/rest/v1/files?select=id&parent_id=is.null&story=not.is.null&v=gte.2"
                      "&project_members.user_id=eq.u1&offset=20&limit=10")
        << QByteArray() << QByteArray();
    // The first row has no name and the second has one, so the columns parameter lists both, each
    // once and in quotes. The body keeps the rows as they were given.
    QTest::newRow("insert of rows names the union of their columns")
        << Query(QStringLiteral("files"))
               .insert(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("a")}},
                                  QJsonObject{{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("name"), QStringLiteral("B")}}})
               .request()
        << QByteArray("POST") << QByteArray("http://h/base/rest/v1/files?columns=%22id%22%2C%22name%22")
        << QByteArray() << QByteArray(R"([{"id":"a"},{"id":"b","name":"B"}])");
    // select() after a write asks for the written rows: it adds the select parameter and
    // return=representation to the Prefer header. Without it, as in the next row, neither is sent.
    QTest::newRow("upsert merge returning rows")
        << Query(QStringLiteral("chat_reads"))
               .upsert(QJsonObject{{QStringLiteral("unread"), 0}}, QStringLiteral("project_id,user_id"))
               .select()
               .request()
        << QByteArray("POST") << QByteArray("http://h/base/rest/v1/chat_reads?select=*&on_conflict=project_id%2Cuser_id")
        << QByteArray("resolution=merge-duplicates,return=representation") << QByteArray(R"({"unread":0})");
    QTest::newRow("upsert ignoring duplicates")
        << Query(QStringLiteral("chat_messages"))
               .upsert(QJsonObject{{QStringLiteral("id"), QStringLiteral("m")}}, QStringLiteral("project_id,id"), Query::Duplicates::Ignore)
               .request()
        << QByteArray("POST") << QByteArray("http://h/base/rest/v1/chat_messages?on_conflict=project_id%2Cid")
        << QByteArray("resolution=ignore-duplicates") << QByteArray(R"({"id":"m"})");
    // A write gets no select=* of its own, unlike a plain read, so the filter is the whole query
    // string.
    QTest::newRow("update")
        << Query(QStringLiteral("files")).update({{QStringLiteral("name"), QStringLiteral("N")}}).eq(QStringLiteral("id"), QStringLiteral("f")).request()
        << QByteArray("PATCH") << QByteArray("http://h/base/rest/v1/files?id=eq.f") << QByteArray() << QByteArray(R"({"name":"N"})");
    QTest::newRow("delete")
        << Query(QStringLiteral("files")).remove().in(QStringLiteral("id"), {QStringLiteral("a"), QStringLiteral("b")}).request()
        << QByteArray("DELETE") << QByteArray("http://h/base/rest/v1/files?id=in.%28a%2Cb%29") << QByteArray() << QByteArray();
}

void TestQuery::request()
{
    QFETCH(Hosted::Request, request);
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, body);

    // The base URL has a path and a trailing slash: "base" must survive, and no double slash may
    // appear before rest/v1.
    const Hosted::Transport transport(QUrl(QStringLiteral("http://h/base/")), QStringLiteral("key"));
    QCOMPARE(request.verb, verb);
    QCOMPARE(transport.urlFor(request).toEncoded(), url);
    // Stays empty when the request has no Prefer header, which is what the rows with an empty
    // prefer column expect.
    QByteArray sentPrefer;
    for (const auto &[name, value] : request.headers) {
        if (name == "Prefer")
            sentPrefer = value;
    }
    QCOMPARE(sentPrefer, prefer);
    QCOMPARE(request.body, body);
}

void TestQuery::listValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("listed");

    QTest::newRow("plain") << QStringLiteral("brief") << QStringLiteral("brief");
    QTest::newRow("uuid") << QStringLiteral("0b6f-11") << QStringLiteral("0b6f-11");
    QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
    // Dots and colons are quoted too, although they do not separate the items of a list. The
    // hyphen in the row above needs no quotes.
    QTest::newRow("dot and colon") << QStringLiteral("v1.2:x") << QStringLiteral("\"v1.2:x\"");
    QTest::newRow("parentheses and star") << QStringLiteral("(a*)") << QStringLiteral("\"(a*)\"");
    QTest::newRow("quote and backslash escaped") << QStringLiteral("q\"t\\") << QStringLiteral("\"q\\\"t\\\\\"");
    // An empty value becomes a pair of quotes, so that it still counts as an item of the list.
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("outer space") << QStringLiteral(" a") << QStringLiteral("\" a\"");
}

void TestQuery::listValue()
{
    QFETCH(QString, value);
    QFETCH(QString, listed);
    QCOMPARE(Query::listValue(value), listed);
}

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
