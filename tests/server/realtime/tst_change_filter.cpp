/*
 * Checks how filter strings such as "id=eq.p1" are parsed and applied to a JSON row. One data
 * table holds filters that must parse, with the result expected when they are matched against a
 * shared row; the other holds strings that parse must refuse. Qt Test runs each data function
 * first and then its test once per row.
 */
#include "realtime/change_filter.h"

#include <QJsonDocument>
#include <QTest>

using Server::ChangeFilter;

class TestChangeFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("expected");
        const QByteArray row = R"({"id":"p1","n":5,"ok":true,"none":null,"title":"a,b","quote":"say \u0022hi\u0022"})";
        QTest::addRow("empty matches all") << "" << row << true;
        QTest::addRow("eq text") << "id=eq.p1" << row << true;
        QTest::addRow("eq text other") << "id=eq.p2" << row << false;
        QTest::addRow("neq") << "id=neq.p2" << row << true;
        QTest::addRow("eq number") << "n=eq.5" << row << true;
        QTest::addRow("eq number as text 5.0") << "n=eq.5.0" << row << true;
        // Compared as text, "5" would sort after "10"; as numbers, 5 is less than 10.
        QTest::addRow("numbers compare numerically") << "n=lt.10" << row << true;
        QTest::addRow("lte") << "n=lte.5" << row << true;
        QTest::addRow("gt") << "n=gt.5" << row << false;
        QTest::addRow("gte") << "n=gte.5" << row << true;
        QTest::addRow("number against text value") << "n=eq.five" << row << false;
        QTest::addRow("bool") << "ok=eq.true" << row << true;
        QTest::addRow("bool as t") << "ok=eq.t" << row << true;
        QTest::addRow("bool as 0") << "ok=neq.0" << row << true;
        QTest::addRow("null never matches eq") << "none=eq.null" << row << false;
        QTest::addRow("null never matches neq") << "none=neq.x" << row << false;
        QTest::addRow("missing column") << "other=eq.x" << row << false;
        QTest::addRow("in") << "id=in.(p0,p1)" << row << true;
        QTest::addRow("in miss") << "id=in.(p0,p2)" << row << false;
        QTest::addRow("in quoted comma") << "title=in.(\"a,b\",c)" << row << true;
        QTest::addRow("in escaped quote") << "quote=in.(\"say \\\"hi\\\"\",c)" << row << true;
        // A quote in the middle of an item is plain text: the comma after y still separates two
        // items, and the one after the parenthesis still starts a second condition.
        QTest::addRow("in with a quote inside an item, then a filter") << "id=in.(x\"y,p1),n=eq.5" << row << true;
        QTest::addRow("empty in matches nothing") << "id=in.()" << row << false;
        QTest::addRow("and") << "id=eq.p1,n=gt.1" << row << true;
        QTest::addRow("and fails") << "id=eq.p1,n=gt.9" << row << false;
        // The dot after the operator ends it and later dots belong to the value, here "p1.x",
        // which differs from "p1".
        QTest::addRow("value keeps dots") << "id=eq.p1.x" << row << false;
    }
    void matches()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, row);
        QFETCH(bool, expected);
        const std::optional<ChangeFilter> parsed = ChangeFilter::parse(filter);
        // A filter that fails to parse stops the test here, before the optional is dereferenced.
        QVERIFY(parsed);
        QCOMPARE(parsed->matches(QJsonDocument::fromJson(row).object()), expected);
    }

    void invalid_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addRow("undefined") << "undefined";
        QTest::addRow("unknown op") << "id=like.x";
        QTest::addRow("no op") << "id=p1";
        QTest::addRow("no column") << "=eq.1";
        QTest::addRow("column with quote") << "i'd=eq.1";
        QTest::addRow("in without parens") << "id=in.a,b";
        QTest::addRow("unbalanced paren") << "id=in.(a,b";
        QTest::addRow("unbalanced quote") << "id=eq.\"a";
        QTest::addRow("negated") << "id=not.eq.1";
        QTest::addRow("closing paren first") << "id=eq.)(";
        QTest::addRow("trailing comma") << "id=eq.1,";
        // 101 values joined by commas: the list is well formed, so its length is what gets it
        // refused.
        QTest::addRow("too many in values") << "id=in.(" + QStringList(QList<QString>(101, "x")).join(',') + ")";
        QTest::addRow("oversized") << "id=eq." + QString(5000, 'x');
    }
    void invalid()
    {
        QFETCH(QString, filter);
        QVERIFY(!ChangeFilter::parse(filter));
    }
};

QTEST_GUILESS_MAIN(TestChangeFilter)
#include "tst_change_filter.moc"
