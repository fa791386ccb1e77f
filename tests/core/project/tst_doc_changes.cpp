/*
 * Checks when a document version is shown with its changes, which version it is compared with, and
 * how a story's text is stripped of its status line. Versions are built in memory by a helper and
 * passed as a list along with the one shown. An optional toggle stands for the reader's choice;
 * when unset, the version itself decides.
 */
#include "core/project/doc_changes.h"

#include <QTest>

namespace {

// All versions get the same file id and, unless given, the same text, so rows differ only in
// number, status and content.
Version version(qint64 v, const QString &status, const QString &content = u"text"_qs)
{
    Version result;
    result.fileId = u"f"_qs;
    result.v = v;
    result.status = status;
    result.content = content;
    return result;
}

} // namespace

class TestDocChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void on_data();
    void on();
    void earlier();
    void bare_data();
    void bare();
};

void TestDocChanges::on_data()
{
    QTest::addColumn<QList<Version>>("versions");
    // An index into `versions`, not a version number: 1 picks version 2 in these rows.
    QTest::addColumn<int>("shown");
    QTest::addColumn<std::optional<bool>>("toggle");
    QTest::addColumn<bool>("on");

    const QList<Version> draftTwo{version(1, u"approved"_qs), version(2, u"draft"_qs)};
    QTest::newRow("single draft") << QList<Version>{version(1, u"draft"_qs)} << 0 << std::optional<bool>() << false;
    // With no earlier version there is nothing to compare, so even an explicit toggle can't turn
    // changes on.
    QTest::newRow("single version, toggle on") << QList<Version>{version(1, u"approved"_qs)} << 0 << std::optional(true)
                                               << false;
    QTest::newRow("draft 2") << draftTwo << 1 << std::optional<bool>() << true;
    QTest::newRow("draft 2, toggle off") << draftTwo << 1 << std::optional(false) << false;
    QTest::newRow("approved 2, toggle on")
        << QList<Version>{version(1, u"approved"_qs), version(2, u"approved"_qs)} << 1 << std::optional(true) << true;
    QTest::newRow("white space counts")
        << QList<Version>{version(1, u"approved"_qs), version(2, u"draft"_qs, u" \n"_qs)} << 1 << std::optional<bool>()
        << true;
    // A draft with no text at all starts with changes off, while the row above shows that a space
    // and a line feed are already enough.
    QTest::newRow("empty draft") << QList<Version>{version(1, u"approved"_qs), version(2, u"draft"_qs, QString())} << 1
                                 << std::optional<bool>() << false;
}

void TestDocChanges::on()
{
    QFETCH(QList<Version>, versions);
    QFETCH(int, shown);
    QFETCH(std::optional<bool>, toggle);
    QFETCH(bool, on);

    QCOMPARE(DocChanges::on(versions.at(shown), versions, toggle), on);
}

void TestDocChanges::earlier()
{
    // Number 3 is missing on purpose: the earlier version of 4 is 2, so it can't be found by
    // subtracting one.
    const QList<Version> versions{version(1, u"approved"_qs), version(2, u"approved"_qs), version(4, u"draft"_qs)};
    QCOMPARE(DocChanges::earlier(versions.at(2), versions)->v, 2);
    QCOMPARE(DocChanges::earlier(versions.at(0), versions), std::nullopt);
}

void TestDocChanges::bare_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("story");
    QTest::addColumn<QString>("bare");

    const QString story = u"# VD-1\n**Status:** ready · **Points:** 3\n\n\nBody\n**Status:** later\n"_qs;
    QTest::newRow("not a story") << story << false << story;
    // The status line goes together with all three line feeds after it, so "Body" follows the
    // heading directly. The second status line stays, as only the first is removed.
    QTest::newRow("first status line and its line feeds") << story << true << u"# VD-1\nBody\n**Status:** later\n"_qs;
    // Without a line feed after it, the status line isn't matched and the text stays whole.
    QTest::newRow("status line last, no line feed") << u"Body\n**Status:** done"_qs << true << u"Body\n**Status:** done"_qs;
    QTest::newRow("only at a line start") << u"Say **Status:** x\nBody"_qs << true << u"Say **Status:** x\nBody"_qs;
    QTest::newRow("first line") << u"**Status:** done\nBody"_qs << true << u"Body"_qs;
}

void TestDocChanges::bare()
{
    QFETCH(QString, text);
    QFETCH(bool, story);
    QFETCH(QString, bare);

    QCOMPARE(DocChanges::bare(text, story), bare);
}

QTEST_GUILESS_MAIN(TestDocChanges)
#include "tst_doc_changes.moc"
