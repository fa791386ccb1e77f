#include "views/layouts/lazy_column.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int itemHeight = 50;
constexpr int spacing = 10;

//! Items of fixed heights (itemHeight unless set), keyed "0", "1", …; counts what it builds.
struct Items
{
    explicit Items(int count)
    {
        for (int i = 0; i < count; ++i)
            keys.append(QString::number(i));
    }

    LazyColumn::Build build()
    {
        return [this](qsizetype i) {
            ++built;
            auto *widget = new QWidget;
            widget->setObjectName(keys[i]);
            widget->setFixedHeight(heights.value(keys[i], itemHeight));
            return widget;
        };
    }

    LazyColumn::Guess guess() const
    {
        return [guessed = guessed](qsizetype, int) { return guessed; };
    }

    QStringList keys;
    QHash<QString, int> heights;
    int guessed = itemHeight;
    int built = 0;
};

//! A column in a scroll area 300 × 400 without a frame.
struct Scrolled
{
    Scrolled()
    {
        area.resize(300, 400);
        area.setFrameShape(QFrame::NoFrame);
        area.setWidgetResizable(true);
        area.setWidget(column);
        column->setSpacing(spacing);
    }

    void show()
    {
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
    }

    //! The indices of the items built, in order.
    QList<qsizetype> builtItems() const
    {
        QList<qsizetype> result;
        for (QWidget *widget : column->widgets())
            result.append(column->indexOf(widget));
        return result;
    }

    QScrollArea area;
    LazyColumn *column = new LazyColumn;
};

} // namespace

class TestLazyColumn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyItemsNearTheViewAreBuilt();
    void keysKeepWidgetsAndHeights();
    void measuredHeightsReplaceGuesses();
    void aGrowingItemMovesTheOnesBelow();
    void theViewStaysWhileItemsAboveItAreMeasured();
    void theKeptItemStaysBuilt();
    void everyItemIsBuiltOutsideAScrollArea_data();
    void everyItemIsBuiltOutsideAScrollArea();
    void itemsSetBeforeTheScrollAreaBuildOnlyTheView();
    void aHiddenColumnBuildsOnceItShows_data();
    void aHiddenColumnBuildsOnceItShows();
    void builtItemsTakeTheirPlaceInTheTabOrder();
};

void TestLazyColumn::onlyItemsNearTheViewAreBuilt()
{
    Scrolled scrolled;
    Items items(1000);
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    scrolled.show();
    QCOMPARE(scrolled.column->height(), 1000 * itemHeight + 999 * spacing);
    // The items in the 400 px of view and those in half a view below it, not many more.
    const QList<qsizetype> atStart = scrolled.builtItems();
    QCOMPARE(atStart.first(), 0);
    QVERIFY(atStart.size() >= 10);
    QVERIFY(atStart.size() < 20);
    QCOMPARE(scrolled.column->widget(3)->geometry(), QRect(0, 3 * (itemHeight + spacing), scrolled.column->width(), itemHeight));

    QScrollBar *bar = scrolled.area.verticalScrollBar();
    bar->setValue(bar->maximum());
    const QList<qsizetype> atEnd = scrolled.builtItems();
    QCOMPARE(atEnd.last(), 999);
    // The view's 7 items and those half a view above it; the first ones are gone.
    QVERIFY(atEnd.first() > 980);
    QVERIFY(!scrolled.column->widget(0));
    QVERIFY(items.built < 40);

    bar->setValue(bar->maximum() / 2);
    const QList<qsizetype> middle = scrolled.builtItems();
    QVERIFY(middle.contains(500));
    QVERIFY(middle.size() < 40);
}

void TestLazyColumn::keysKeepWidgetsAndHeights()
{
    Scrolled scrolled;
    Items items(20);
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    scrolled.show();
    const QPointer<QWidget> second = scrolled.column->widget(1);
    const QPointer<QWidget> third = scrolled.column->widget(2);
    const int built = items.built;

    // "1" goes, "new" comes first, the rest shift down by none.
    items.keys.removeAt(1);
    items.keys.prepend(QStringLiteral("new"));
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    QCOMPARE(items.built, built + 1);
    QCOMPARE(scrolled.column->widget(2), third.data());
    QCOMPARE(scrolled.column->indexOf(third), 2);
    QCOMPARE(scrolled.column->widget(0)->objectName(), u"new"_qs);
    QTRY_VERIFY(!second);
}

void TestLazyColumn::measuredHeightsReplaceGuesses()
{
    Scrolled scrolled;
    Items items(100);
    items.guessed = 20;
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    scrolled.show();
    const qsizetype built = scrolled.builtItems().size();
    // Built items take their measured heights, the others their guesses.
    QCOMPARE(scrolled.column->top(built), int(built) * (itemHeight + spacing));
    QCOMPARE(scrolled.column->height(),
             int(built) * (itemHeight + spacing) + int(100 - built) * (20 + spacing) - spacing);

    // Scrolled away and back, an item dropped meanwhile keeps its measured height.
    QScrollBar *bar = scrolled.area.verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(!scrolled.column->widget(0));
    QCOMPARE(scrolled.column->top(1), itemHeight + spacing);
    QTRY_COMPARE(scrolled.column->height(), scrolled.column->heightForWidth(scrolled.column->width()));
}

void TestLazyColumn::aGrowingItemMovesTheOnesBelow()
{
    Scrolled scrolled;
    Items items(30);
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    scrolled.show();
    const int height = scrolled.column->height();
    scrolled.column->widget(1)->setFixedHeight(itemHeight + 30);
    QTRY_COMPARE(scrolled.column->widget(2)->y(), 2 * (itemHeight + spacing) + 30);
    QTRY_COMPARE(scrolled.column->height(), height + 30);
}

void TestLazyColumn::theViewStaysWhileItemsAboveItAreMeasured()
{
    Scrolled scrolled;
    Items items(1000);
    items.guessed = 20;
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    scrolled.show();
    QScrollBar *bar = scrolled.area.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QWidget *viewport = scrolled.area.viewport();
    QWidget *first = nullptr;
    for (QWidget *widget : scrolled.column->widgets()) {
        if (widget->mapTo(viewport, QPoint(0, 0)).y() >= 0) {
            first = widget;
            break;
        }
    }
    QVERIFY(first);
    const int shownAt = first->mapTo(viewport, QPoint(0, 0)).y();
    // Scrolling up builds items above the view, taller than guessed.
    const int built = items.built;
    bar->setValue(bar->value() - 300);
    QVERIFY(items.built > built);
    QCOMPARE(first->mapTo(viewport, QPoint(0, 0)).y(), shownAt + 300);
}

void TestLazyColumn::theKeptItemStaysBuilt()
{
    Scrolled scrolled;
    Items items(500);
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    scrolled.show();
    const QPointer<QWidget> kept = scrolled.column->widget(2);
    scrolled.column->keep(2);
    QScrollBar *bar = scrolled.area.verticalScrollBar();
    bar->setValue(bar->maximum());
    QCOMPARE(scrolled.column->widget(2), kept.data());
    QCOMPARE(scrolled.builtItems().first(), 2);
    QVERIFY(!scrolled.column->widget(3));
    // While its key stays, the keep follows it to its new place.
    items.keys.prepend(QStringLiteral("new"));
    scrolled.column->setItems(items.keys, items.build(), items.guess());
    QCOMPARE(scrolled.column->widget(3), kept.data());
}

void TestLazyColumn::everyItemIsBuiltOutsideAScrollArea_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("no scroll area") << false;
    QTest::newRow("inside a lazy column in a scroll area") << true;
}

void TestLazyColumn::everyItemIsBuiltOutsideAScrollArea()
{
    QFETCH(bool, nested);
    Items items(200);
    Scrolled outer;
    Items outerItems(1);
    LazyColumn *inner = nullptr;
    std::unique_ptr<LazyColumn> alone;
    if (nested) {
        outer.column->setItems(outerItems.keys,
                               [&](qsizetype) {
                                   inner = new LazyColumn;
                                   inner->setItems(items.keys, items.build(), items.guess());
                                   return inner;
                               },
                               outerItems.guess());
        outer.show();
        QVERIFY(inner);
    } else {
        alone = std::make_unique<LazyColumn>();
        alone->setItems(items.keys, items.build(), items.guess());
        inner = alone.get();
    }
    QCOMPARE(inner->widgets().size(), 200);
    QCOMPARE(inner->heightForWidth(300), 200 * itemHeight);
}

void TestLazyColumn::itemsSetBeforeTheScrollAreaBuildOnlyTheView()
{
    // A panel fills its column before the panel goes into the page's scroll area.
    Items items(5000);
    auto *panel = new QWidget;
    auto *column = new LazyColumn;
    (new QVBoxLayout(panel))->addWidget(column);
    column->setItems(items.keys, items.build(), items.guess());
    QCOMPARE(items.built, 0);

    QScrollArea area;
    area.resize(300, 400);
    area.setWidgetResizable(true);
    area.setWidget(panel);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QTRY_VERIFY(items.built > 0);
    QVERIFY(items.built < 20);
    QVERIFY(column->widget(0));
    QVERIFY(column->height() >= 5000 * itemHeight);

    // Scrolled to its end, the last items are there and the first ones are gone.
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(column->widget(4999));
    QVERIFY(!column->widget(0));
    QVERIFY(items.built < 40);
}

void TestLazyColumn::aHiddenColumnBuildsOnceItShows_data()
{
    QTest::addColumn<bool>("scrolled");
    QTest::newRow("in a scroll area") << true;
    QTest::newRow("no scroll area") << false;
}

void TestLazyColumn::aHiddenColumnBuildsOnceItShows()
{
    QFETCH(bool, scrolled);
    Items items(200);
    // The column is in a form that is hidden, as the other form of a width switch is.
    auto *page = new QWidget;
    auto *form = new QWidget;
    (new QVBoxLayout(page))->addWidget(form);
    auto *column = new LazyColumn;
    (new QVBoxLayout(form))->addWidget(column);
    form->hide();
    QScrollArea area;
    std::unique_ptr<QWidget> alone;
    QWidget *window = page;
    if (scrolled) {
        area.setWidgetResizable(true);
        area.setWidget(page);
        window = &area;
    } else {
        alone.reset(page);
    }
    window->resize(300, 400);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    column->setItems(items.keys, items.build(), items.guess());
    QCOMPARE(items.built, 0);
    form->show();
    QTRY_VERIFY(items.built > 0);
    if (scrolled)
        QVERIFY(items.built < 20);
    else
        QCOMPARE(items.built, 200);
}

void TestLazyColumn::builtItemsTakeTheirPlaceInTheTabOrder()
{
    // Buttons before and after the column; each item is a button and a field. However the
    // items come to be built, Tab goes from the button before through them in their
    // order, and the parts of each in theirs, to the button after.
    QScrollArea area;
    area.resize(300, 400);
    area.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *before = new QPushButton(QStringLiteral("before"));
    auto *column = new LazyColumn;
    auto *after = new QPushButton(QStringLiteral("after"));
    layout->addWidget(before);
    layout->addWidget(column);
    layout->addWidget(after);
    area.setWidget(page);
    QStringList keys;
    for (int i = 0; i < 200; ++i)
        keys.append(QString::number(i));
    const LazyColumn::Build build = [&keys](qsizetype i) {
        auto *item = new QWidget;
        item->setFixedHeight(itemHeight);
        auto *row = new QHBoxLayout(item);
        row->addWidget(new QPushButton(keys[i]));
        row->addWidget(new QLineEdit(keys[i] + QStringLiteral(" field")));
        return item;
    };
    column->setItems(keys, build, [](qsizetype, int) { return itemHeight; });
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // The texts of the stops after the button before, in the order of the focus chain;
    // items let go are hidden until they go.
    const auto chained = [before] {
        QStringList texts;
        for (QWidget *widget = before->nextInFocusChain(); widget != before; widget = widget->nextInFocusChain()) {
            if (!widget->isVisible())
                continue;
            if (auto *button = qobject_cast<QPushButton *>(widget))
                texts.append(button->text());
            else if (auto *field = qobject_cast<QLineEdit *>(widget))
                texts.append(field->text());
        }
        return texts;
    };
    // The same in the order of the items built.
    const auto inOrder = [column] {
        QStringList texts;
        for (QWidget *item : column->widgets()) {
            texts.append(item->findChild<QPushButton *>()->text());
            texts.append(item->findChild<QLineEdit *>()->text());
        }
        texts.append(QStringLiteral("after"));
        return texts;
    };
    QCOMPARE(chained(), inOrder());
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QCOMPARE(chained(), inOrder());
    // Scrolling up builds the items above the view.
    bar->setValue(bar->value() - 300);
    QCOMPARE(chained(), inOrder());
    // A new list in another order keeps the widgets of its keys.
    std::reverse(keys.begin(), keys.end());
    column->setItems(keys, build, [](qsizetype, int) { return itemHeight; });
    QCOMPARE(chained(), inOrder());
}

QTEST_MAIN(TestLazyColumn)
#include "tst_lazy_column.moc"
