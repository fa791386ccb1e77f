/*
 * Applies two lists of rows in turn to one layout and checks that its widgets follow: kept where a
 * row stays, moved where it moves, made where it is new and deleted where it is gone. Each data
 * row gives the rows before and after, the texts the layout should then show, and which earlier
 * widget each row should still have. The test's make and update callbacks turn a row into a label
 * or change one, and update can be told to refuse. Fixed labels before and after the rows show
 * that their neighbours are left alone.
 */
#include "views/layouts/flow_layout.h"
#include "views/layouts/followed_rows.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Line
{
    QString id;
    QString text;
};

//! "id=text" entries as lines.
QList<Line> lines(const QStringList &entries)
{
    QList<Line> result;
    for (const QString &entry : entries) {
        // Splits at the first equals sign, so "a=1" gives id "a" and text "1", and a later sign
        // would stay in the text.
        const qsizetype at = entry.indexOf(u'=');
        result.append({entry.left(at), entry.mid(at + 1)});
    }
    return result;
}

//! What \a layout shows, in order: each label's text, "|" for a separator.
QStringList shown(const QLayout &layout)
{
    QStringList result;
    for (int i = 0; i < layout.count(); ++i) {
        const QWidget *widget = layout.itemAt(i)->widget();
        // The property is asked first because a separator is itself a label, whose text would
        // otherwise be listed as a row. The cast holds since this test puts nothing but labels
        // into the layout.
        result.append(widget->property(FollowedRows::separatorProperty).toBool() ? QStringLiteral("|")
                                                                                 : static_cast<const QLabel *>(widget)->text());
    }
    return result;
}

} // namespace

class TestFollowedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followRows_data();
    void followRows();
};

void TestFollowedRows::followRows_data()
{
    QTest::addColumn<bool>("flow");      //!< a FlowLayout instead of a box
    QTest::addColumn<bool>("separated"); //!< a separator between rows
    QTest::addColumn<bool>("refuse");    //!< the update refuses a changed text
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("expected"); //!< the layout, between "head" and "foot"
    QTest::addColumn<QList<int>>("kept");      //!< for each row after, the row before whose widget it has; -1: new

    QTest::newRow("kept in place, text updated")
        << false << false << false << QStringList{"a=1", "b=2"} << QStringList{"a=1", "b=3"} << QStringList{"1", "3"}
        << QList<int>{0, 1};
    QTest::newRow("added first and last") << false << true << false << QStringList{"b=2"}
                                          << QStringList{"a=1", "b=2", "c=3"} << QStringList{"1", "|", "2", "|", "3"}
                                          << QList<int>{-1, 0, -1};
    // Row c keeps its widget from index 2 although it now stands at index 1, so the kept list
    // reads {0, 2}. One separator remains for two rows.
    QTest::newRow("removed from the middle takes its separator")
        << false << true << false << QStringList{"a=1", "b=2", "c=3"} << QStringList{"a=1", "c=3"}
        << QStringList{"1", "|", "3"} << QList<int>{0, 2};
    QTest::newRow("removed first") << false << true << false << QStringList{"a=1", "b=2", "c=3"}
                                   << QStringList{"b=2", "c=3"} << QStringList{"2", "|", "3"} << QList<int>{1, 2};
    QTest::newRow("reordered") << false << true << false << QStringList{"a=1", "b=2", "c=3"}
                               << QStringList{"c=3", "a=1", "b=2"} << QStringList{"3", "|", "1", "|", "2"}
                               << QList<int>{2, 0, 1};
    QTest::newRow("all gone") << false << true << false << QStringList{"a=1", "b=2"} << QStringList{} << QStringList{}
                              << QList<int>{};
    // The text of b changes from 2 to 3, update returns false, and the row gets a new label in the
    // same place, while a keeps its own because its text is unchanged.
    QTest::newRow("refused update makes a new widget")
        << false << true << true << QStringList{"a=1", "b=2"} << QStringList{"a=1", "b=3"} << QStringList{"1", "|", "3"}
        << QList<int>{0, -1};
    // Three rows share the id "a": the first two take the two existing labels in turn, and the
    // third finds none left.
    QTest::newRow("shared ids take their widgets in order")
        << false << false << false << QStringList{"a=1", "a=2"} << QStringList{"a=1", "a=2", "a=3"}
        << QStringList{"1", "2", "3"} << QList<int>{0, 1, -1};
    // Combines a move, a removal and an addition: c and b keep their labels in swapped order, a
    // goes, and d is new.
    QTest::newRow("reordered in an item layout") << true << false << false << QStringList{"a=1", "b=2", "c=3"}
                                                 << QStringList{"c=3", "b=2", "d=4"} << QStringList{"3", "2", "4"}
                                                 << QList<int>{2, 1, -1};
}

void TestFollowedRows::followRows()
{
    QFETCH(bool, flow);
    QFETCH(bool, separated);
    QFETCH(bool, refuse);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, kept);

    QWidget host;
    QLayout *layout = flow ? static_cast<QLayout *>(new FlowLayout(4, &host)) : new QVBoxLayout(&host);
    layout->addWidget(new QLabel(QStringLiteral("head")));
    layout->addWidget(new QLabel(QStringLiteral("foot")));
    QList<QLabel *> widgets;
    const auto make = [](const Line &line) { return new QLabel(line.text); };
    const auto update = [refuse](QLabel *label, const Line &line) {
        // Refuses only a text that differs, so an unchanged row keeps its label even in the
        // refusing case.
        if (refuse && label->text() != line.text)
            return false;
        label->setText(line.text);
        return true;
    };
    // Rows start at index 1, behind the "head" label; "foot" has to stay after the last of them.
    RowPlace place{.from = 1};
    if (separated)
        place.separator = [] { return new QLabel(QStringLiteral("separator")); };
    // The layout is cast back to its own type because the two kinds are passed separately. The
    // leading colons reach the free function, which the test method of the same name would
    // otherwise hide.
    const auto follow = [&](const QList<Line> &rows) {
        if (flow)
            ::followRows(*static_cast<FlowLayout *>(layout), widgets, rows, make, update, place);
        else
            ::followRows(*static_cast<QVBoxLayout *>(layout), widgets, rows, make, update, place);
    };

    follow(lines(before));
    // Guarded pointers, since some of these labels will be deleted; a plain pointer could not show
    // that, and a new label might even reuse the address.
    const QList<QPointer<QLabel>> first(widgets.cbegin(), widgets.cend());
    follow(lines(after));

    QCOMPARE(shown(*layout), QStringList{"head"} + expected + QStringList{"foot"});
    QCOMPARE(widgets.size(), kept.size());
    // Collects the labels that were kept, so that the last loop can demand that exactly these
    // survive.
    QSet<QLabel *> stayed;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept.at(i) < 0) {
            QVERIFY(!first.contains(widgets.at(i)));
        } else {
            QCOMPARE(widgets.at(i), first.at(kept.at(i)).data());
            stayed.insert(widgets.at(i));
        }
    }
    // The widgets of rows gone leave once the loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QLabel> &old : first)
        QCOMPARE(!old.isNull(), stayed.contains(old.data()));
}

QTEST_MAIN(TestFollowedRows)
#include "tst_followed_rows.moc"
