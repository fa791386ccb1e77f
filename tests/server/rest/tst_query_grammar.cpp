/*
 * Checks how QueryGrammar cuts up the text of REST queries: at top-level commas, into operator and
 * operand, into list items and into booleans. Qt Test feeds the rows of each _data slot one by one
 * to the slot named without that suffix. A row that must be refused carries filler in its result
 * columns, which the slot leaves uncompared. Backslashes and quotes are escaped for C++ here, so
 * the parser sees fewer of them than the source shows.
 */
#include "rest/query_grammar.h"

#include <QTest>

using namespace Server;

class TestQueryGrammar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitTopLevel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("balanced");
        QTest::addColumn<QStringList>("parts");
        QTest::addRow("empty has no parts") << "" << true << QStringList();
        QTest::addRow("plain") << "a,b" << true << QStringList{"a", "b"};
        // A comma always starts another part, even an empty one, so this has two parts where the
        // empty text has none.
        QTest::addRow("trailing comma") << "a," << true << QStringList{"a", ""};
        QTest::addRow("parentheses nest") << "a=in.(1,2),b" << true << QStringList{"a=in.(1,2)", "b"};
        QTest::addRow("quotes hold commas") << "\"a,b\",c" << true << QStringList{"\"a,b\"", "c"};
        // The parser sees a backslash before the second quote, so that quote doesn't end the
        // quoted part and the comma after it doesn't split. Backslash and quotes stay in the part.
        QTest::addRow("escapes kept as written") << "\"a\\\",b\",c" << true << QStringList{"\"a\\\",b\"", "c"};
        // A quote in the middle of an item is an ordinary character. Taken as an opening quote, it
        // would swallow the closing parenthesis and make the text unbalanced.
        QTest::addRow("quote inside a list item") << "a=in.(x\"y,z),b" << true << QStringList{"a=in.(x\"y,z)", "b"};
        QTest::addRow("quoted list item") << "a=in.(\"p,q\",r),b" << true << QStringList{"a=in.(\"p,q\",r)", "b"};
        QTest::addRow("unclosed parenthesis") << "(a,b" << false << QStringList();
        // One parenthesis of each kind, so comparing counts wouldn't be enough: the depth must not
        // drop below zero on the way.
        QTest::addRow("closing parenthesis first") << ")(" << false << QStringList();
        QTest::addRow("unclosed quote") << "\"a" << false << QStringList();
        QTest::addRow("escaped closing quote") << "\"a\\\"" << false << QStringList();
    }
    void splitTopLevel()
    {
        QFETCH(QString, text);
        QFETCH(bool, balanced);
        QFETCH(QStringList, parts);
        const std::optional<QStringList> split = QueryGrammar::splitTopLevel(text);
        QCOMPARE(split.has_value(), balanced);
        if (split)
            QCOMPARE(*split, parts);
    }

    void readTerm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("negated");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("operand");
        QTest::addRow("op and value") << "eq.p1" << true << false << "eq" << "p1";
        // Only the first dot separates, so the operand is everything after it.
        QTest::addRow("value keeps its dots") << "eq.1.5.x" << true << false << "eq" << "1.5.x";
        QTest::addRow("empty value") << "eq." << true << false << "eq" << "";
        // The prefix is taken off first, and the rest is then cut at its first dot into "in" and
        // "(a)".
        QTest::addRow("negated") << "not.in.(a)" << true << true << "in" << "(a)";
        QTest::addRow("no dot") << "p1" << false << false << "" << "";
        // "not" is no operator with an empty operand, as "eq." is. Nothing is left after the
        // prefix, so there is no term.
        QTest::addRow("not alone") << "not." << false << false << "" << "";
    }
    void readTerm()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QueryGrammar::Term> term = QueryGrammar::readTerm(text);
        QCOMPARE(term.has_value(), valid);
        if (!term)
            return;
        QTEST(term->negated, "negated");
        QTEST(term->op, "op");
        QTEST(term->operand, "operand");
    }

    void readList_data()
    {
        QTest::addColumn<QString>("operand");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("items");
        // Rows as the hosted JS client writes them: it quotes only items holding `,`, `(` or `)`.
        QTest::addRow("items") << "(a,b)" << true << QStringList{"a", "b"};
        QTest::addRow("empty list has no items") << "()" << true << QStringList();
        QTest::addRow("client: comma, quote, apostrophe") << "(\"no,such\",x\"y,o'k)" << true
                                                          << QStringList{"no,such", "x\"y", "o'k"};
        QTest::addRow("quote inside an unquoted item") << "(x\"y\",z)" << true << QStringList{"x\"y\"", "z"};
        // Unlike in splitTopLevel(), an unclosed quote isn't an error here: it becomes part of the
        // item, and the comma splits as usual.
        QTest::addRow("quote starting an item that never closes") << "(\"a,b)" << true << QStringList{"\"a", "b"};
        // A quoted item counts as quoted only if a comma or the closing parenthesis follows it.
        // Otherwise its quotes are kept as text.
        QTest::addRow("quoted item with text after it") << "(\"a\"b,c)" << true << QStringList{"\"a\"b", "c"};
        QTest::addRow("escaped quotes") << "(\"say \\\"hi\\\"\",c)" << true << QStringList{"say \"hi\"", "c"};
        QTest::addRow("escaped backslash") << "(\"a\\\\b\")" << true << QStringList{"a\\b"};
        QTest::addRow("backslash outside quotes stays") << "(a\\b)" << true << QStringList{"a\\b"};
        // Three commas make four items, and quoted and bare empty strings count alike. Only "()"
        // stands for no items.
        QTest::addRow("empty strings") << "(\"\",a,,)" << true << QStringList{"", "a", "", ""};
        QTest::addRow("client: parentheses quoted") << "(\"f(x)\",\"(y\")" << true << QStringList{"f(x)", "(y"};
        QTest::addRow("opening parenthesis inside an item") << "(a,(b)" << true << QStringList{"a", "(b"};
        QTest::addRow("closing parenthesis ends the list") << "(a)b)" << false << QStringList();
        QTest::addRow("no parentheses") << "a,b" << false << QStringList();
        QTest::addRow("not closed") << "(a,b" << false << QStringList();
        // The quote after the backslash is escaped, so the quoted reading finds no end. Read as
        // unquoted, the item keeps both quotes and the backslash.
        QTest::addRow("quoted item not closed is unquoted") << "(\"a\\\")" << true << QStringList{"\"a\\\""};
        // The quoted reading fails because of the b after it. The unquoted one ends the list at
        // the first closing parenthesis, with text left over.
        QTest::addRow("text after the list") << "(\"a)\"b" << false << QStringList();
    }
    void readList()
    {
        QFETCH(QString, operand);
        QFETCH(bool, valid);
        QFETCH(QStringList, items);
        const std::optional<QStringList> list = QueryGrammar::readList(operand);
        QCOMPARE(list.has_value(), valid);
        if (list)
            QCOMPARE(*list, items);
    }

    void readBoolean()
    {
        for (const char *text : {"true", "t", "1"})
            QCOMPARE(QueryGrammar::readBoolean(QString::fromLatin1(text)), std::optional<bool>(true));
        for (const char *text : {"false", "f", "0"})
            QCOMPARE(QueryGrammar::readBoolean(QString::fromLatin1(text)), std::optional<bool>(false));
        // Negating the optional tests for a missing value, so a result that holds false would fail
        // here.
        for (const char *text : {"", "TRUE", "yes", "2"})
            QVERIFY(!QueryGrammar::readBoolean(QString::fromLatin1(text)));
    }
};

QTEST_GUILESS_MAIN(TestQueryGrammar)
#include "tst_query_grammar.moc"
