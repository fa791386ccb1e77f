// Company domains, suggested names, addresses found in pasted text, the invite form's
// list and stored names.

#include "core/account/address_rules.h"

#include <QTest>

// Tables of input and expected output for the functions in People. They work on plain text alone,
// so no server or event loop is involved and rows can be added in any order.
class TestAddressRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void companyDomain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("domain"); // empty: none
        QTest::newRow("upper-case domain") << "Ann@Acme.IO" << "acme.io";
        QTest::newRow("spaces and a tab around the domain") << "ann@ \tacme.io  " << "acme.io";
        QTest::newRow("webmail in any case") << "ann@GMail.com" << "";
        QTest::newRow("a subdomain of webmail is a company") << "ann@eu.gmail.com" << "eu.gmail.com";
        QTest::newRow("no @") << "acme.io" << "";
        QTest::newRow("@ alone") << "@" << "";
        QTest::newRow("the last @ counts") << "a@b@acme.io" << "acme.io";
    }

    void companyDomain()
    {
        QFETCH(QString, address);
        QFETCH(QString, domain);
        // A missing domain is folded into an empty string, which lets one column describe both
        // outcomes.
        QCOMPARE(People::companyDomain(address).value_or(QString()), domain);
    }

    // Only the first label of the domain is used, split at hyphens and underscores, with each word
    // capitalised: "north-wind.co.uk" gives "north-wind" and then "North Wind". An address without
    // a company domain suggests nothing.
    void suggestedName_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("hyphen") << "ann@north-wind.co.uk" << "North Wind";
        QTest::newRow("underscore") << "ann@blue_sky.io" << "Blue Sky";
        QTest::newRow("one word, later labels don't count") << "ann@acme.example.com" << "Acme";
        QTest::newRow("webmail") << "ann@outlook.com" << "";
        QTest::newRow("no @") << "acme.io" << "";
    }

    void suggestedName()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(People::suggestedName(address), name);
    }

    // Finds addresses in running text. A repeat is dropped even when its case differs, and the
    // order of first appearance is kept. The domain needs text on both sides of a dot, so
    // "ann@.io" and "ann@acme." give nothing, while the dots that end a sentence are left off.
    void parseEmails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name, brackets, comma, semicolon and a repeat in capitals")
            << "Ann Lee <ann@acme.io>, bo@acme.io; ANN@ACME.IO" << QStringList{"ann@acme.io", "bo@acme.io"};
        QTest::newRow("no @ before the dot") << "see acme.io. for more" << QStringList{};
        QTest::newRow("a full stop ending the sentence is not part of it")
            << "Write to ann@acme.io. Or bo@acme.io..." << QStringList{"ann@acme.io", "bo@acme.io"};
        QTest::newRow("quotes around") << R"("ann@acme.io" 'bo@acme.io')" << QStringList{"ann@acme.io", "bo@acme.io"};
        QTest::newRow("a dot right after the @ is no domain") << "ann@.io" << QStringList{};
        QTest::newRow("nothing after the last dot") << "ann@acme." << QStringList{};
        QTest::newRow("dots inside the parts") << "a.b@mail.acme.io" << QStringList{"a.b@mail.acme.io"};
    }

    void parseEmails()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(People::parseEmails(text), expected);
    }

    // A long paste without separators once froze the window; the scan is linear now
    // (its speed is measured in bench/).
    void parseEmailsOfALongRun()
    {
        // 200,001 characters with a single @ and no dot: the scan has to go through all of it and
        // find no address. Adding ".io" completes the domain and turns the whole run into one
        // address.
        const QString run = QString(100'000, u'a') + u'@' + QString(100'000, u'b');
        QCOMPARE(People::parseEmails(run), QStringList{});
        QCOMPARE(People::parseEmails(run + QStringLiteral(".io")).size(), 1);
    }

    // Unlike parseEmails, this keeps repeats. The text is split at white space, commas and
    // semicolons, and the pieces are lower-cased. A piece lacking an @ or a dot in its domain is
    // dropped without an error, as "cy@acme" is here.
    void inviteList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("capitals, semicolon, line break, a piece without a dot")
            << "ANN@ACME.IO;\nBo@Acme.io, cy@acme" << QStringList{"ann@acme.io", "bo@acme.io"};
        QTest::newRow("repeats stay") << "ann@acme.io ann@acme.io" << QStringList{"ann@acme.io", "ann@acme.io"};
        QTest::newRow("two commas") << "ann@acme.io,,bo@acme.io" << QStringList{"ann@acme.io", "bo@acme.io"};
        QTest::newRow("a name right before brackets") << "Ann<Ann@Acme.io>" << QStringList{"ann@acme.io"};
        QTest::newRow("quotes and a closing full stop") << R"("ann@acme.io". 'bo@acme.io'.)"
                                                        << QStringList{"ann@acme.io", "bo@acme.io"};
        QTest::newRow("separators only") << " ,;\n\t" << QStringList{};
        QTest::newRow("words without @ or .") << "ann acme.io hello@there" << QStringList{};
    }

    void inviteList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(People::inviteList(text), expected);
    }

    // Spaces and tabs are trimmed from both ends, but a line break isn't. After that at most 60
    // characters are kept, counted as a reader sees them.
    void cleanedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded by spaces and a tab") << "  \tDesign team  " << "Design team";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("a leading line break stays") << "\nTeam" << "\nTeam";
        QTest::newRow("100 letters keep 60") << QString(100, u'n') << QString(60, u'n');
        // Two code points, four UTF-16 units, but one visible character. After 59 letters the
        // first thumb is number 60 and stays whole; the second is cut. The result is 63 units
        // long, so a limit based on QString::size() would fail this row.
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("an emoji with its skin tone is one character")
            << QString(59, u'n') + thumb + thumb << QString(59, u'n') + thumb;
    }

    void cleanedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(People::cleanedName(name), expected);
    }
};

// No GUI is needed for text rules.
QTEST_GUILESS_MAIN(TestAddressRules)
#include "tst_address_rules.moc"
