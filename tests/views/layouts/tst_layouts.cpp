/*
 * Checks the geometry of eight kinds of layout mostly without a window: fake items of known size
 * are put into a layout, its height is asked for a given width, and the rectangles it hands out
 * are read back. Data rows hold the input and the expected frames, often at a breakpoint and one
 * point below it, where an arrangement changes. Real widgets are used where hiding, deleting or
 * sharing a widget matters, and a shown window where a parent layout has to pass the height on.
 */
#include "views/layouts/at_least.h"
#include "views/layouts/field_grid.h"
#include "views/layouts/first_fit.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/flow_layout.h"
#include "views/layouts/proportional_columns.h"
#include "views/layouts/responsive_grid.h"
#include "views/layouts/trailing_or_below.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// An item of a fixed preferred size; with `area` set, it wraps like text: at a
// narrower width it grows taller so that width × height stays about that area.
// With `fills` it grows vertically into the height it is offered.
class Item : public QLayoutItem
{
public:
    // An area of 0 means that the height does not depend on the width. The hint doubles as the
    // least size, which lets a test make an item too wide for its column.
    Item(int width, int height, int area = 0, bool fills = false)
        : m_hint(width, height)
        , m_area(area)
        , m_fills(fills)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSize() const override { return m_hint; }
    QSize maximumSize() const override { return m_hint; }
    Qt::Orientations expandingDirections() const override { return m_fills ? Qt::Vertical : Qt::Orientations{}; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_geometry; }
    // Stores what the layout hands over without limiting it to the maximum size, so the tests see
    // the layout's own arithmetic.
    void setGeometry(const QRect &rect) override { m_geometry = rect; }
    bool hasHeightForWidth() const override { return m_area > 0; }
    // Divides rounding up, so the text always has room: an area of 12000 at a width of 360 is 33.3
    // and gives 34. A width of 0 or less gives 0 rather than a division by zero.
    int heightForWidth(int width) const override { return width > 0 ? (m_area + width - 1) / width : 0; }

private:
    QSize m_hint;
    int m_area;
    bool m_fills;
    QRect m_geometry;
};

// The plain values behind an Item, so that data rows can write {40, 10} or {300, 10, 3000} and
// leave the rest at its defaults. Items themselves cannot be copied into a data table.
struct Sized
{
    int width;
    int height;
    int area = 0;
    bool fills = false;
};

using Rects = QList<QRect>;

// Returns the rectangles in the order the items were added, which is the order the expected lists
// use. The layout stays alive with its items, so the same one can be placed again in other bounds.
template<typename LayoutT>
Rects placed(LayoutT &layout, const QRect &bounds)
{
    layout.setGeometry(bounds);
    Rects result;
    for (int i = 0; i < layout.count(); ++i)
        result.append(layout.itemAt(i)->geometry());
    return result;
}

void fill(QLayout &layout, const QList<Sized> &items)
{
    // The layout takes ownership of each new item, so nothing is deleted here and one list of
    // values can fill several layouts.
    for (const Sized &item : items)
        layout.addItem(new Item(item.width, item.height, item.area, item.fills));
}

// A flow child: a preferred width, a fixed height and its flex values.
struct FlexItem
{
    // The width the child would like, used as its starting width when no basis is given.
    qreal ideal;
    qreal height;
    // Replaces the ideal width as the starting width: a child of ideal 40 and basis 300 starts at
    // 300.
    std::optional<qreal> basis = std::nullopt;
    // The child's share of the spare width of its line; at 0 it does not grow.
    qreal grow = 0;
    // Puts the spare width of the line in front of this child, if growing children have left some.
    bool pushed = false;
};

QList<FlexFlow::Child> flexChildren(const QList<FlexItem> &items)
{
    QList<FlexFlow::Child> result;
    // The height function copies the number out of the item, since it is called later, when the
    // loop variable is gone. It ignores the width it is given, so these children never change
    // height.
    for (const FlexItem &item : items)
        result.append({item.ideal, item.basis, item.grow, item.pushed, [height = item.height](qreal) { return height; }});
    return result;
}

// Two fixed-size widgets, side by side when 190 wide or more, else one above the other.
struct TwoWays
{
    // Declared first because members are initialised in order and the layout below takes the
    // host's address. The two widgets start without a parent; firstFit() checks that the name ends
    // up in the host.
    QWidget host;
    QWidget *name = new QWidget;
    QWidget *badge = new QWidget;
    FirstFit *fit = new FirstFit(&host);

    TwoWays()
    {
        // Side by side these need 100 + 10 + 80 = 190 and stand 30 high; stacked they need 100 and
        // stand 20 + 4 + 30 = 54 high.
        name->setFixedSize(100, 20);
        badge->setFixedSize(80, 30);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // Each arrangement gets its own item from use(), although the widget behind it is the
        // same, because a layout item can belong to just one layout.
        row->addItem(fit->use(name));
        row->addItem(fit->use(badge));
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        column->addItem(fit->use(name));
        column->addItem(fit->use(badge));
        // The order of these calls is the order of preference: the row is number 0 and is tried
        // before the column.
        fit->addArrangement(row);
        fit->addArrangement(column);
    }

    Rects placedAt(int width)
    {
        // Asks for the height first and places at exactly that height, so the result has no spare
        // room to share out.
        fit->setGeometry(QRect(0, 0, width, fit->heightForWidth(width)));
        return {name->geometry(), badge->geometry()};
    }
};

} // namespace

// A slot whose name ends in _data fills the table for the slot with the plain name, which then
// runs once per row. Column names and types in the table must match those fetched in the test.
class TestLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flow_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QList<Sized>>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");
        QTest::addColumn<int>("height");

        // Two items take 40 + 6 + 40 = 86 of 100; a third would need 132. The next line starts
        // below the taller of the two, at 20 + 6 = 26, and ends at 41.
        QTest::newRow("third item wraps below the tallest")
            << 6 << QList<Sized>{{40, 10}, {40, 20}, {40, 15}} << 100
            << Rects{{0, 0, 40, 10}, {46, 0, 40, 20}, {0, 26, 40, 15}} << 41;
        // 45 + 10 + 45 is exactly 100: the gap after the last item must not be counted.
        QTest::newRow("exact fit stays on the line")
            << 10 << QList<Sized>{{45, 10}, {45, 10}} << 100 << Rects{{0, 0, 45, 10}, {55, 0, 45, 10}} << 10;
        // The item is cut to the line's 200 and measured there, 3000 / 200 = 15 high. It must not
        // leave an empty line above itself just because it does not fit.
        QTest::newRow("wide first item takes the line width on the first line")
            << 6 << QList<Sized>{{300, 10, 3000}, {40, 10}} << 200
            << Rects{{0, 0, 200, 15}, {0, 21, 40, 10}} << 31;
        // 300 does not fit beside 50, so the item moves to y 10 + 6 = 16 and gets a line of 200
        // for itself, ending at 31.
        QTest::newRow("wide later item starts a new line")
            << 6 << QList<Sized>{{50, 10}, {300, 10, 3000}} << 200
            << Rects{{0, 0, 50, 10}, {0, 16, 200, 15}} << 31;
        QTest::newRow("no items") << 6 << QList<Sized>{} << 100 << Rects{} << 0;
    }

    void flow()
    {
        QFETCH(int, spacing);
        QFETCH(QList<Sized>, items);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        FlowLayout layout(spacing);
        fill(layout, items);
        QVERIFY(layout.hasHeightForWidth());
        QCOMPARE(layout.heightForWidth(width), height);
        // The bounds are far higher than needed, so this also shows that spare height is not
        // shared out among the lines.
        QCOMPARE(placed(layout, QRect(0, 0, width, 500)), expected);
    }

    void flowIdealSizeIsOneLine()
    {
        FlowLayout layout(6);
        fill(layout, {{40, 10}, {40, 20}, {40, 15}});
        // Three times 40 with two gaps of 6 is 132, and the tallest item gives 20. Without items
        // there must be no gap either, so the empty layout below is 0 wide.
        QCOMPARE(layout.sizeHint(), QSize(132, 20));
        FlowLayout empty(6);
        QCOMPARE(empty.sizeHint(), QSize(0, 0));
    }

    void flowKeepsItsMarginsAndOrigin()
    {
        FlowLayout layout(6);
        layout.setContentsMargins(8, 4, 8, 4);
        fill(layout, {{40, 10}, {40, 10}});
        // 100 wide less 16 of margins: the second item no longer fits.
        QCOMPARE(layout.heightForWidth(100), 4 + 10 + 6 + 10 + 4);
        // The margins are added to the origin: x is 20 + 8 = 28, y is 30 + 4 = 34, and the second
        // line starts at 34 + 10 + 6 = 50.
        QCOMPARE(placed(layout, QRect(20, 30, 100, 60)), (Rects{{28, 34, 40, 10}, {28, 50, 40, 10}}));
    }

    // Of 412, two gaps of 12 leave 388, which is 97 for each unit of weight. The second cell is
    // 1940 / 97 = 20 high, so the first row is 20 and the next starts at 28. Cells take their
    // row's height, and the fifth stands in the second column, with the third left empty.
    void fieldGrid_data()
    {
        QTest::addColumn<QList<qreal>>("weights");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<Sized>>("items");
        QTest::addColumn<Rects>("expected");
        QTest::addColumn<int>("height");

        // Columns 194, 97, 97: the first row is as tall as its tallest cell at those widths.
        QTest::newRow("five cells in three columns")
            << QList<qreal>{2, 1, 1} << 412
            << QList<Sized>{{100, 20}, {50, 10, 1940}, {50, 12}, {100, 18}, {60, 14}}
            << Rects{{0, 0, 194, 20}, {206, 0, 97, 20}, {315, 0, 97, 20}, {0, 28, 194, 18}, {206, 28, 97, 18}}
            << 46;
        // Two gaps of 12 exceed the 20 available, so the column width stops at 0 instead of going
        // negative. The cells still stand one gap apart and keep a row height of 12.
        QTest::newRow("gaps wider than the width give empty columns")
            << QList<qreal>{1, 1, 1} << 20 << QList<Sized>{{10, 10}, {10, 12}}
            << Rects{{0, 0, 0, 12}, {12, 0, 0, 12}} << 12;
        // The expected list holds one default rectangle, not zero rectangles: the item is still in
        // the layout but was never given a place.
        QTest::newRow("no weights place nothing")
            << QList<qreal>{} << 300 << QList<Sized>{{10, 10}} << Rects{{}} << 0;
        // Dividing the width by a sum of 0 would give no usable column, so this case has to be
        // treated like having no weights.
        QTest::newRow("weights summing to zero place nothing")
            << QList<qreal>{0, 0} << 300 << QList<Sized>{{10, 10}} << Rects{{}} << 0;
    }

    void fieldGrid()
    {
        QFETCH(QList<qreal>, weights);
        QFETCH(int, width);
        QFETCH(QList<Sized>, items);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        // The gaps are 12 between columns and 8 between rows, fixed for the data rows above.
        FieldGrid grid(weights, 12, 8);
        fill(grid, items);
        QCOMPARE(grid.heightForWidth(width), height);
        QCOMPARE(placed(grid, QRect(0, 0, width, 500)), expected);
    }

    void fieldGridColumns()
    {
        FieldGrid grid({2, 1, 1}, 12, 8);
        // Checks the column widths by themselves, before any cell is placed in them.
        QCOMPARE(grid.columns(412), (QList<qreal>{194, 97, 97}));
    }

    void fieldGridIdealSizeAssumes640()
    {
        FieldGrid grid({1, 1}, 20, 8);
        // Columns of 310 at 640: the wrapping cell is 3100 / 310 = 10 high.
        fill(grid, {{400, 6, 3100}, {50, 4}});
        // The wrapping cell prefers 400, yet is measured at its column's 310. The width stays 640
        // whatever the items prefer, and even without items, as the second grid shows.
        QCOMPARE(grid.sizeHint(), QSize(640, 10));
        FieldGrid empty({1}, 0, 8);
        QCOMPARE(empty.sizeHint(), QSize(640, 0));
    }

    void atLeast_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("height");
        QTest::newRow("one point short") << 499 << false << 0;
        QTest::newRow("exactly the minimum") << 500 << true << 30;
        QTest::newRow("wider") << 800 << true << 30;
    }

    void atLeast()
    {
        QFETCH(int, width);
        QFETCH(bool, shown);
        QFETCH(int, height);
        QWidget host;
        auto *content = new QLabel(QStringLiteral("Sprint 3 · 12 of 20 points"));
        content->setFixedHeight(30);
        auto *layout = new AtLeast(500, &host);
        layout->addWidget(content);
        host.show();
        // The height is asked before anything is placed, so a width below the minimum must give 0
        // even while the content is still showing.
        QCOMPARE(layout->heightForWidth(width), height);
        layout->setGeometry(QRect(0, 0, width, 30));
        // Asks for the widget's own hidden flag, which the layout sets, rather than whether it can
        // be seen on screen.
        QCOMPARE(!content->isHidden(), shown);
        // A hidden widget's geometry says nothing, so it is compared only when the content shows.
        if (shown)
            QCOMPARE(content->geometry(), QRect(0, 0, width, 30));
        // Widening again brings it back.
        layout->setGeometry(QRect(0, 0, 600, 30));
        QVERIFY(!content->isHidden());
    }

    void atLeastWithoutItemIsEmpty()
    {
        // Has neither a host nor an item, so both questions must be answered without one; 200 is
        // above the minimum, so the 0 comes from the missing item.
        AtLeast layout(100);
        QCOMPARE(layout.sizeHint(), QSize(0, 0));
        QCOMPARE(layout.heightForWidth(200), 0);
    }

    // In a window, a parent layout gives the flow the height its width needs.
    void flowHeightFollowsTheWindowWidth()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(6, chips);
        QList<QLabel *> labels;
        for (const char *tag : {"checkout", "payments", "mobile", "design review"}) {
            auto *label = new QLabel(QString::fromLatin1(tag));
            // A fixed size makes the positions independent of the font and of the length of each
            // text.
            label->setFixedSize(60, 20);
            flow->addWidget(label);
            labels.append(label);
        }
        column->addWidget(chips);
        // The stretch takes up the spare height of the window; otherwise the chips might be made
        // taller than their lines.
        column->addStretch(1);

        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // All four labels fit: 4 × 60 + 3 × 6 = 258 of 300, so the fourth starts at 3 × 66 = 198.
        QTRY_COMPARE(chips->height(), 20);
        QCOMPARE(labels.at(3)->pos(), QPoint(198, 0));

        window.resize(130, 400);
        // Two labels take 126 of 130 and a third does not fit, which makes two lines of 20 with a
        // gap of 6. The wait is needed because the new height reaches the widget through the
        // parent layout.
        QTRY_COMPARE(chips->height(), 20 + 6 + 20);
        QCOMPARE(labels.at(1)->pos(), QPoint(66, 0));
        QCOMPARE(labels.at(2)->pos(), QPoint(0, 26));

        // Hiding a label alone, without a resize, must move the others up: payments takes the
        // first place.
        labels.at(0)->hide();
        QTRY_COMPARE(labels.at(1)->pos(), QPoint(0, 0));
    }

    // Main item 400 wide, wrapping like text (12000 of area); side item 200 × 26.
    void trailingOrBelow_data()
    {
        // Sharing a line, the main item is 12000 / 360 = 34 high, rounded up. The side item of 26
        // then stands 34 - 26 = 8 down at the bottom, 0 at the top or 4 when centred.
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");
        QTest::addColumn<int>("height");
        // 360 + 16 + 200 = 576: the main item keeps exactly its minimum.
        QTest::newRow("exactly the minimum: bottom")
            << int(Qt::AlignBottom) << 576 << Rects{{0, 0, 360, 34}, {376, 8, 200, 26}} << 34;
        QTest::newRow("exactly the minimum: top")
            << int(Qt::AlignTop) << 576 << Rects{{0, 0, 360, 34}, {376, 0, 200, 26}} << 34;
        QTest::newRow("exactly the minimum: centred")
            << int(Qt::AlignVCenter) << 576 << Rects{{0, 0, 360, 34}, {376, 4, 200, 26}} << 34;
        // At 575 the main item takes the whole width and is 12000 / 575 = 21 high, rounded up. The
        // side item follows at 21 + 12 = 33, moved in by 8, and ends at 59. The alignment has no
        // part in this.
        QTest::newRow("one less wraps, indented and below")
            << int(Qt::AlignBottom) << 575 << Rects{{0, 0, 575, 21}, {8, 33, 200, 26}} << 59;
        // The side item gets 100 - 8 = 92 instead of its 200, so the indent does not push it over
        // the right edge. It starts at 120 + 12 = 132.
        QTest::newRow("narrower than the side item")
            << int(Qt::AlignBottom) << 100 << Rects{{0, 0, 100, 120}, {8, 132, 92, 26}} << 158;
    }

    void trailingOrBelow()
    {
        QFETCH(int, align);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        // In order: the gap beside the side item, the least width of the main item, the side
        // item's alignment, the gap above it when it goes below, and its indent there.
        TrailingOrBelow layout(16, 360, Qt::Alignment(align), 12, 8);
        fill(layout, {{400, 30, 12000}, {200, 26}});
        QCOMPARE(layout.heightForWidth(width), height);
        QCOMPARE(placed(layout, QRect(0, 0, width, height)), expected);
    }

    void trailingOrBelowWithFewerItems()
    {
        TrailingOrBelow none(16, 360, Qt::AlignBottom, 12, 0);
        QCOMPARE(none.sizeHint(), QSize(0, 0));
        QCOMPARE(none.heightForWidth(500), 0);

        TrailingOrBelow one(16, 360, Qt::AlignBottom, 12, 0);
        fill(one, {{400, 30, 12000}});
        // The lone item is measured at the full 600, 12000 / 600 = 20 high, and does not stretch
        // into the 40 offered.
        QCOMPARE(placed(one, QRect(0, 0, 600, 40)), (Rects{{0, 0, 600, 20}}));

        // A hidden side item gives the main item the whole width.
        QWidget host;
        auto *layout = new TrailingOrBelow(16, 360, Qt::AlignBottom, 12, 0, &host);
        auto *title = new QWidget;
        title->setFixedHeight(30);
        auto *tag = new QWidget;
        tag->setFixedSize(200, 26);
        layout->addWidget(title);
        layout->addWidget(tag);
        tag->hide();
        // With the tag showing, 400 would be too narrow for one line and the answer would be 30 +
        // 12 + 26 = 68; a hidden tag must add neither height nor gap.
        QCOMPARE(layout->heightForWidth(400), 30);
        layout->setGeometry(QRect(0, 0, 400, 30));
        QCOMPARE(title->geometry(), QRect(0, 0, 400, 30));
    }

    // Preferred size: both side by side; a main item of at least minMain keeps the line.
    void trailingOrBelowPreferredSize()
    {
        TrailingOrBelow layout(16, 360, Qt::AlignBottom, 12, 0);
        fill(layout, {{400, 30}, {200, 26}});
        QCOMPARE(layout.sizeHint(), QSize(616, 30));
        TrailingOrBelow narrowMain(16, 360, Qt::AlignBottom, 12, 0);
        fill(narrowMain, {{300, 30}, {200, 26}});
        // The line would be 300 + 16 + 200 = 516 wide, but the main item would have 300 of the 360
        // it needs. The width is that of the line, while the height is that of the wrapped form at
        // that width: 68.
        QCOMPARE(narrowMain.sizeHint(), QSize(516, 30 + 12 + 26));
    }

    void flexFlowFrames_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("h");
        QTest::addColumn<QList<FlexItem>>("items");
        QTest::addColumn<QList<QRectF>>("expected");

        // 100 + 16 + 100 = 216 fits; 216 + 16 + 100 = 332 does not.
        QTest::newRow("third wraps") << 300.0 << 16.0 << QList<FlexItem>{{100, 20}, {100, 20}, {100, 20}}
                                     << QList<QRectF>{{0, 0, 100, 20}, {116, 0, 100, 20}, {0, 28, 100, 20}};
        // 100 + 16 + 100 meets the 216 exactly, so the comparison with the line's width has to
        // include equality.
        QTest::newRow("exactly the width stays on the line")
            << 216.0 << 16.0 << QList<FlexItem>{{100, 20}, {100, 20}}
            << QList<QRectF>{{0, 0, 100, 20}, {116, 0, 100, 20}};
        // The item of 900 is cut to 300 and gets a line to itself. The small one after it cannot
        // join that line, so it starts at 28 + 30 + 8 = 66.
        QTest::newRow("wider than the line gets the line")
            << 300.0 << 16.0 << QList<FlexItem>{{50, 20}, {900, 30}, {50, 20}}
            << QList<QRectF>{{0, 0, 50, 20}, {0, 28, 300, 30}, {0, 66, 50, 20}};
        // The child starts at its basis of 300, not at its ideal 40, and grows by the 200 left
        // over.
        QTest::newRow("basis and grow take the whole line")
            << 500.0 << 16.0 << QList<FlexItem>{{40, 20, 300, 1}} << QList<QRectF>{{0, 0, 500, 20}};
        // Spare 500 - 200 - 20 = 280, shared 1 : 3.
        QTest::newRow("grow 1 to 3") << 500.0 << 20.0
                                     << QList<FlexItem>{{100, 20, std::nullopt, 1}, {100, 20, std::nullopt, 3}}
                                     << QList<QRectF>{{0, 0, 170, 20}, {190, 0, 310, 20}};
        // The basis of 400 is cut to the line's 200 before the spare width is worked out, so
        // growing adds nothing and the spare never becomes negative.
        QTest::newRow("basis wider than the line: no spare")
            << 200.0 << 10.0 << QList<FlexItem>{{50, 20, 400, 1}} << QList<QRectF>{{0, 0, 200, 20}};
        // Used 50 + 10 + 50 + 10 + 50 = 170; spare 130 goes before the pushed item.
        QTest::newRow("pushed with the items after it")
            << 300.0 << 10.0 << QList<FlexItem>{{50, 20}, {50, 20, std::nullopt, 0, true}, {50, 20}}
            << QList<QRectF>{{0, 0, 50, 20}, {190, 0, 50, 20}, {250, 0, 50, 20}};
        // The spare 130 is used up in front of the first item. The pushed item at the end adds no
        // second gap, so it stands its usual 10 behind its neighbour.
        QTest::newRow("only the first pushed item counts")
            << 300.0 << 10.0
            << QList<FlexItem>{{50, 20, std::nullopt, 0, true}, {50, 20}, {50, 20, std::nullopt, 0, true}}
            << QList<QRectF>{{130, 0, 50, 20}, {190, 0, 50, 20}, {250, 0, 50, 20}};
        // 300 - 50 - 10 - 50 leaves 190, and the growing child takes it all, reaching 240. Growing
        // comes before pushing.
        QTest::newRow("grown line leaves nothing to push")
            << 300.0 << 10.0 << QList<FlexItem>{{50, 20, std::nullopt, 1}, {50, 20, std::nullopt, 0, true}}
            << QList<QRectF>{{0, 0, 240, 20}, {250, 0, 50, 20}};
        // The first line is 40 high, so the item of 20 stands (40 - 20) / 2 = 10 down. The third
        // would need 50 + 10 + 50 + 10 + 150 = 270 and wraps to 40 + 8 = 48.
        QTest::newRow("centred in the line, next line below the tallest")
            << 200.0 << 10.0 << QList<FlexItem>{{50, 40}, {50, 20}, {150, 10}}
            << QList<QRectF>{{0, 0, 50, 40}, {60, 10, 50, 20}, {0, 48, 150, 10}};
        QTest::newRow("no items") << 200.0 << 10.0 << QList<FlexItem>{} << QList<QRectF>{};
    }

    void flexFlowFrames()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, h);
        QFETCH(QList<FlexItem>, items);
        QFETCH(QList<QRectF>, expected);
        // The gap between lines is 8 in each data row; h is the gap within a line. The frames are
        // worked out from plain values, without a layout or widgets.
        QCOMPARE(FlexFlow::frames(width, h, 8, flexChildren(items)), expected);
    }

    void flexFlowAsALayout()
    {
        QWidget host;
        auto *flow = new FlexFlow(16, 8, &host);
        QList<QWidget *> widgets;
        for (int width : {100, 100, 100}) {
            auto *widget = new QWidget;
            widget->setFixedSize(width, 20);
            flow->addWidget(widget);
            widgets.append(widget);
        }
        // Unbounded: one line, each item with h after it, the last h unused.
        QCOMPARE(flow->sizeHint(), QSize(332, 20));
        // Two of the three fit in 300, so there are two lines: 20 + 8 + 20.
        QCOMPARE(flow->heightForWidth(300), 48);
        flow->setGeometry(QRect(10, 10, 300, 48));
        // The third widget stands on the second line, at 10 + 20 + 8 = 38, with the rectangle's
        // origin counted in.
        QCOMPARE(widgets.at(2)->geometry(), QRect(10, 38, 100, 20));

        // A growing item takes the spare h of the unbounded line too.
        flow->flex(widgets.at(0), 1);
        // setFixedSize() also capped the width at 100, so the cap is lifted to let the widget
        // grow. Its least width stays 100.
        widgets.at(0)->setMaximumWidth(QWIDGETSIZE_MAX);
        QCOMPARE(flow->sizeHint(), QSize(348, 20));

        // Hidden items take no place; a pushed one keeps its values by widget.
        flow->flexPushed(widgets.at(2));
        widgets.at(1)->hide();
        flow->flex(widgets.at(0), 0);
        flow->setGeometry(QRect(0, 0, 300, 20));
        // With the middle widget hidden, 100 + 16 + 100 = 216 is used, and the spare 84 goes
        // before the pushed widget: 116 + 84 = 200. Its flex value must therefore be found by
        // widget and not by its position among those showing.
        QCOMPARE(widgets.at(2)->geometry(), QRect(200, 0, 100, 20));
    }

    void flexFlowEmpty()
    {
        // Without children there is neither a line nor a gap, so the size must be 0 and not the
        // result of taking a last gap off nothing.
        FlexFlow flow(16, 8);
        QCOMPARE(flow.sizeHint(), QSize(0, 0));
        QCOMPARE(flow.heightForWidth(300), 0);
    }

    void firstFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("height");
        QTest::addColumn<Rects>("expected");
        // In the row of 30 the name, fixed at 20, is centred, hence its y of 5. The badge starts
        // after 100 + 10.
        QTest::newRow("row fits exactly") << 190 << 0 << 30 << Rects{{0, 5, 100, 20}, {110, 0, 80, 30}};
        // At 189 the row misses by one, so the column is chosen: the badge stands at 20 + 4 = 24
        // and ends at 54.
        QTest::newRow("one short stacks") << 189 << 1 << 54 << Rects{{0, 0, 100, 20}, {0, 24, 80, 30}};
        // Even the column needs 100. The last arrangement is used anyway, and the widgets keep
        // their fixed sizes past the edge.
        QTest::newRow("nothing fits: the last") << 40 << 1 << 54 << Rects{{0, 0, 100, 20}, {0, 24, 80, 30}};
    }

    void firstFit()
    {
        QFETCH(int, width);
        QFETCH(int, choice);
        QFETCH(int, height);
        QFETCH(Rects, expected);
        TwoWays layout;
        QCOMPARE(layout.fit->choice(width), choice);
        QCOMPARE(layout.fit->heightForWidth(width), height);
        QCOMPARE(layout.placedAt(width), expected);
        // The widgets were handed over by use() alone, without addWidget(), so this checks that
        // they still became children of the host.
        QCOMPARE(layout.name->parentWidget(), &layout.host);
    }

    void firstFitPreferredSizeIsTheFirstArrangement()
    {
        TwoWays layout;
        // The preferred size comes from the row, while the least width comes from the narrowest
        // arrangement, the column. With the row's 190 as the least width, a parent would never
        // make the layout narrow enough to stack.
        QCOMPARE(layout.fit->sizeHint(), QSize(190, 30));
        QCOMPARE(layout.fit->minimumSize().width(), 100);
    }

    // Back at a width it placed before, the first arrangement places the widgets again
    // although the other one moved them in between.
    void firstFitReturnsToAnEarlierArrangement()
    {
        TwoWays layout;
        const Rects wide = layout.placedAt(300);
        layout.placedAt(150);
        // A box layout can skip its work when it is given the rectangle it already had, so using
        // 300 twice is what brings out stale positions.
        QCOMPARE(layout.placedAt(300), wide);
    }

    // A widget that wants no width of its own never keeps its arrangement from fitting,
    // and takes the width that is left.
    void firstFitWidgetWithoutIdealWidth()
    {
        QWidget host;
        auto *hint = new QLabel(QStringLiteral("people and agents, live"));
        auto *fit = new FirstFit(&host);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addItem(fit->use(hint, FirstFit::Sizing::NoIdealWidth));
        // An empty second arrangement gives the choice an alternative that would fit as well, so
        // the result 0 shows that the text's wide hint was ignored.
        auto *never = new QHBoxLayout;
        fit->addArrangement(row);
        fit->addArrangement(never);
        QCOMPARE(fit->choice(10), 0);
        fit->setGeometry(QRect(0, 0, 10, 20));
        QCOMPARE(hint->width(), 10);
    }

    void firstFitOutlivesADeletedWidget()
    {
        TwoWays layout;
        // Both arrangements hold an item for this widget, so both have to cope with it going away.
        // The host's destructor no longer finds it either, so it is not deleted twice.
        delete layout.badge;
        // Only the name is left: it fits in a row of 100.
        QCOMPARE(layout.fit->choice(100), 0);
        QCOMPARE(layout.fit->heightForWidth(100), 20);
        layout.fit->setGeometry(QRect(0, 0, 100, 20));
        QCOMPARE(layout.name->geometry(), QRect(0, 0, 100, 20));
    }
    // Proportional columns with items of a fixed size (at least as wide as their
    // preferred width), or wrapping like text; a filling item grows into the height it
    // is offered.
    void columns_data()
    {
        // The first two columns of the table decide between columns and a stack: the shares divide
        // the width left after the gaps, and below the breakpoint in "from" the items stand one
        // under the other.
        QTest::addColumn<QList<qreal>>("shares");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<bool>("equalHeights");
        QTest::addColumn<QList<Sized>>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");

        const QList<qreal> even{1, 1};
        const QList<qreal> threeTwo{3, 2};
        const QList<qreal> twoThree{2, 3};
        // An infinite breakpoint is one that no width can reach.
        const qreal never = qInf();
        // The second item's 24360 of area is 60 high at 406, 63 at 392 and 30 at 831, rounded up,
        // so its height shows at which width it was measured.
        const QList<Sized> wrapping{{100, 50}, {300, 30, 24360}};
        const QList<Sized> two{{100, 50}, {100, 80}};
        // A least width of 0 keeps these items from forcing a stack when the columns get very
        // narrow.
        const QList<Sized> shrinking{{0, 50}, {0, 80}};
        const Sized filling{100, 50, 0, true};
        // 24360 / 406 = 60: both take the row's height.
        QTest::newRow("1:1 at exactly 832: two columns of the row's height")
            << even << 832.0 << 20 << true << wrapping << 832 << Rects{{0, 0, 406, 60}, {426, 0, 406, 60}};
        QTest::newRow("1:1 at 831 stacks at the full width")
            << even << 832.0 << 20 << true << wrapping << 831 << Rects{{0, 0, 831, 50}, {0, 70, 831, 30}};
        QTest::newRow("3:2 at 1000, a wrapping item measured at its column")
            << threeTwo << 832.0 << 20 << true << wrapping << 1000 << Rects{{0, 0, 588, 63}, {608, 0, 392, 63}};
        // The lone item gets (900 - 20) / 2 = 440, not the whole 900: the columns follow from the
        // shares and not from the number of items.
        QTest::newRow("a share without an item keeps its column")
            << even << 832.0 << 20 << true << QList<Sized>{{100, 50}} << 900 << Rects{{0, 0, 440, 50}};
        QTest::newRow("a single share stacks")
            << QList<qreal>{1} << 832.0 << 20 << true << QList<Sized>{{100, 50}, {100, 90}} << 900
            << Rects{{0, 0, 900, 50}, {0, 70, 900, 90}};
        // Without a share there is no column to put an item in, so the items stack even though a
        // breakpoint of 0 is met by this width.
        QTest::newRow("no shares stack") << QList<qreal>{} << 0.0 << 20 << false << two << 500
                                         << Rects{{0, 0, 500, 50}, {0, 70, 500, 80}};
        QTest::newRow("no items, in columns") << even << 832.0 << 20 << true << QList<Sized>{} << 900 << Rects{};
        QTest::newRow("no items, stacked") << even << 832.0 << 20 << true << QList<Sized>{} << 400 << Rects{};
        QTest::newRow("2:3 at 1000") << twoThree << 832.0 << 20 << false << two << 1000
                                     << Rects{{0, 0, 392, 50}, {412, 0, 588, 80}};
        QTest::newRow("3:2 at 1000") << threeTwo << 832.0 << 20 << false << QList<Sized>{{100, 90}, {100, 80}} << 1000
                                     << Rects{{0, 0, 588, 90}, {608, 0, 392, 80}};
        // 2 × 832 ÷ 5 = 332.8.
        QTest::newRow("2:3 at 852: rounded at both edges") << twoThree << 832.0 << 20 << false << two << 852
                                                           << Rects{{0, 0, 333, 50}, {353, 0, 499, 80}};
        // The border between the columns lies at 416.5 and rounds to 417. Since both use the
        // rounded edge, 417 + 416 fills the 833 with neither a hole nor an overlap.
        QTest::newRow("1:1 at 833 without gaps: the half point goes to the first")
            << even << 832.0 << 0 << false << two << 833 << Rects{{0, 0, 417, 50}, {417, 0, 416, 80}};
        // Two fifths of 812 are 324.8, rounded to 325. The second column starts at 344.8, rounded
        // to 345, and runs to 832, which is 487.
        QTest::newRow("2:3 at exactly 832") << twoThree << 832.0 << 20 << false << two << 832
                                            << Rects{{0, 0, 325, 50}, {345, 0, 487, 80}};
        QTest::newRow("2:3 at 831 stacks") << twoThree << 832.0 << 20 << false << two << 831
                                           << Rects{{0, 0, 831, 50}, {0, 70, 831, 80}};
        QTest::newRow("no width stacks") << twoThree << 832.0 << 20 << false << two << 0
                                         << Rects{{0, 0, 0, 50}, {0, 70, 0, 80}};
        // Of 1980, two fifths are 792. The third item returns to the first column at y 80 + 20 =
        // 100, below the tallest of its predecessors, with its column's width.
        QTest::newRow("a third item starts the next row")
            << twoThree << 832.0 << 20 << false << QList<Sized>{{100, 50}, {100, 80}, {100, 10}} << 2000
            << Rects{{0, 0, 792, 50}, {812, 0, 1188, 80}, {0, 100, 792, 10}};
        QTest::newRow("one item keeps its column") << twoThree << 832.0 << 20 << false << QList<Sized>{{100, 50}}
                                                   << 1000 << Rects{{0, 0, 392, 50}};
        // 980 × 5 / 11 is 445.45, so the first column ends at 445, and the second runs from 465 to
        // 1000. Rounding its width by itself would give 535 as well, but the edges are what
        // decide.
        QTest::newRow("5:6 at 1000") << QList<qreal>{5, 6} << 832.0 << 20 << false << two << 1000
                                     << Rects{{0, 0, 445, 50}, {465, 0, 535, 80}};
        // Shares 3 : 2 of 704 - 20 give 410.4 and 273.6.
        QTest::newRow("3:2 from 704, at 704") << threeTwo << 704.0 << 20 << false << QList<Sized>{{100, 50}, {100, 120}}
                                              << 704 << Rects{{0, 0, 410, 50}, {430, 0, 274, 120}};
        QTest::newRow("3:2 from 704, at 703") << threeTwo << 704.0 << 20 << false << QList<Sized>{{100, 50}, {100, 120}}
                                              << 703 << Rects{{0, 0, 703, 50}, {0, 70, 703, 120}};
        // The filling item prefers 50 and is given 120, the height of its neighbour.
        QTest::newRow("equal heights: a filling item takes the tallest")
            << threeTwo << 704.0 << 20 << true << QList<Sized>{filling, {100, 120}} << 704
            << Rects{{0, 0, 410, 120}, {430, 0, 274, 120}};
        QTest::newRow("equal heights: every item takes the tallest")
            << threeTwo << 704.0 << 20 << true << QList<Sized>{{100, 50}, {100, 120}} << 704
            << Rects{{0, 0, 410, 120}, {430, 0, 274, 120}};
        QTest::newRow("without equal heights a filling item keeps its height")
            << threeTwo << 704.0 << 20 << false << QList<Sized>{filling, {100, 120}} << 704
            << Rects{{0, 0, 410, 50}, {430, 0, 274, 120}};
        // The same items one point below the breakpoint: in a stack each is a row of its own, so
        // the filling item goes back to 50.
        QTest::newRow("stacked, equal heights play no part")
            << threeTwo << 704.0 << 20 << true << QList<Sized>{filling, {100, 120}} << 703
            << Rects{{0, 0, 703, 50}, {0, 70, 703, 120}};
        // Each item starts one gap below the one before: 50 + 20 = 70, then 70 + 60 + 20 = 150.
        // The number of shares does not limit a stack.
        QTest::newRow("more items than shares, stacked")
            << threeTwo << 704.0 << 20 << false << QList<Sized>{{100, 50}, {100, 60}, {100, 200}} << 703
            << Rects{{0, 0, 703, 50}, {0, 70, 703, 60}, {0, 150, 703, 200}};
        QTest::newRow("fewer items than shares") << threeTwo << 704.0 << 20 << false << QList<Sized>{{100, 50}} << 1000
                                                 << Rects{{0, 0, 588, 50}};
        QTest::newRow("always in columns: 1:1 at 300") << even << 0.0 << 16 << false << two << 300
                                                       << Rects{{0, 0, 142, 50}, {158, 0, 142, 80}};
        // The gap of 16 is wider than the layout, so both columns get 0 instead of a negative
        // width. The second still stands one gap along, outside the 10.
        QTest::newRow("width 10: nothing left after the gap")
            << even << 0.0 << 16 << false << shrinking << 10 << Rects{{0, 0, 0, 50}, {16, 0, 0, 80}};
        // The second row starts at 60 + 16 = 76: the gap between rows is the same as the one
        // between columns.
        QTest::newRow("the third item wraps to the first column")
            << even << 0.0 << 16 << false << QList<Sized>{{0, 40}, {0, 60}, {0, 30}} << 300
            << Rects{{0, 0, 142, 40}, {158, 0, 142, 60}, {0, 76, 142, 30}};
        QTest::newRow("never in columns") << even << never << 12 << false << two << 5000
                                          << Rects{{0, 0, 5000, 50}, {0, 62, 5000, 80}};
        // The tallest item counts for its own row only. The last one stays 10 high, although the
        // row above it is 200.
        QTest::newRow("equal heights: each row its tallest")
            << even << 0.0 << 20 << true << QList<Sized>{{0, 120}, {0, 200}, {0, 10}} << 420
            << Rects{{0, 0, 200, 200}, {220, 0, 200, 200}, {0, 220, 200, 10}};
        QTest::newRow("without equal heights each keeps its own")
            << even << 0.0 << 20 << false << QList<Sized>{{0, 120}, {0, 200}, {0, 10}} << 420
            << Rects{{0, 0, 200, 120}, {220, 0, 200, 200}, {0, 220, 200, 10}};
        // The second column is 392 wide: too narrow for an item of at least 400.
        QTest::newRow("an item wider than its column stacks them")
            << threeTwo << 832.0 << 20 << false << QList<Sized>{{100, 50}, {400, 80}} << 1000
            << Rects{{0, 0, 1000, 50}, {0, 70, 1000, 80}};
        // The counterpart of the row above: 392 in a column of 392 is enough, so only an item that
        // is really wider stacks them.
        QTest::newRow("an item exactly as wide as its column stays")
            << threeTwo << 832.0 << 20 << false << QList<Sized>{{100, 50}, {392, 80}} << 1000
            << Rects{{0, 0, 588, 50}, {608, 0, 392, 80}};
    }

    void columns()
    {
        QFETCH(QList<qreal>, shares);
        QFETCH(qreal, from);
        QFETCH(int, spacing);
        QFETCH(bool, equalHeights);
        QFETCH(QList<Sized>, items);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        ProportionalColumns columns(shares, spacing, from, equalHeights);
        fill(columns, items);
        // Placed at the height the layout itself asked for, so the two answers have to agree.
        const int height = columns.heightForWidth(width);
        QCOMPARE(placed(columns, QRect(0, 0, width, height)), expected);
        // The lowest edge can belong to an item other than the last: in a row of 90 and 80 it is
        // the first. One is added because QRect::bottom() is the last row inside.
        int bottom = 0;
        for (const QRect &rect : expected)
            bottom = qMax(bottom, rect.bottom() + 1);
        QCOMPARE(height, bottom);
        // No item is ever given less than its least width, so the layout asks for no more.
        int widest = 0;
        for (const Sized &item : items)
            widest = qMax(widest, item.width);
        // Without items there is no widest one to compare with, so the check is left out.
        if (!items.isEmpty())
            QCOMPARE(columns.minimumSize().width(), widest);
    }

    // Each item is measured once, at the width it is placed at.
    void columnsMeasureEachItemOnce()
    {
        // frames() can be called on a constant layout with measures passed in, so the calls can be
        // counted without real items.
        const ProportionalColumns columns({3, 2}, 20, 832, false);
        for (const int width : {832, 1000, 700}) {
            QList<int> asked;
            // The list is held by reference so that both items write to the same one, and the
            // height is copied because the function outlives this call. The 0 is the least width,
            // which keeps the items from forcing a stack.
            const auto item = [&asked](int height) {
                return ItemLayout::Measure{0, [&asked, height](int at) {
                                               asked.append(at);
                                               return height;
                                           }};
            };
            const QList<QRect> frames = columns.frames(width, {item(50), item(80)});
            QList<int> widths;
            for (const QRect &frame : frames)
                widths.append(frame.width());
            // Comparing whole lists checks the widths, their order and their number at once: a
            // second call for an item would make the list longer. 700 is below the breakpoint and
            // covers the stack.
            QCOMPARE(asked, widths);
        }
        // 704 is below this layout's breakpoint of 832, so there is one column over the full
        // width. In the next line the breakpoint is 704 and the shares are returned unrounded:
        // whole points come in only when frames are placed.
        QCOMPARE(columns.columns(704, {}), QList<qreal>{704});
        QCOMPARE(ProportionalColumns({3, 2}, 20, 704, false).columns(704, {}), (QList<qreal>{410.4, 273.6}));
        QCOMPARE(ProportionalColumns({1, 1}, 20, 832, false).columns(832, {}), (QList<qreal>{406, 406}));
    }

    // Asked for its preferred size it stands at its breakpoint; without one, at its widest item.
    void columnsPreferredSize()
    {
        ProportionalColumns empty({3, 2}, 20, 704, true);
        QCOMPARE(empty.sizeHint(), QSize(704, 0));
        fill(empty, {{100, 50}, {100, 120}});
        // The height is that of the two columns at 704, not of a stack, which would be 50 + 20 +
        // 120.
        QCOMPARE(empty.sizeHint(), QSize(704, 120));
        ProportionalColumns even({1, 1}, 20, 832, true);
        fill(even, {{100, 50}, {300, 30, 24360}});
        QCOMPARE(even.sizeHint(), QSize(832, 60));
        // 3920 / 325 and 17640 / 487, rounded up.
        ProportionalColumns wrapping({2, 3}, 20, 832, false);
        fill(wrapping, {{100, 20, 392 * 10}, {100, 20, 588 * 30}});
        // At 832 the columns are 325 and 487 wide, which makes the items 13 and 37 high, and the
        // taller one decides.
        QCOMPARE(wrapping.sizeHint(), QSize(832, 37));
        // Neither breakpoint can serve as a preferred width: 0 would leave no room and infinity is
        // no size at all. The widest item, 300, stands in.
        for (const qreal from : {0.0, qInf()}) {
            ProportionalColumns unbounded({1, 1}, 20, from, false);
            fill(unbounded, {{100, 50}, {300, 80}});
            QCOMPARE(unbounded.sizeHint().width(), 300);
        }
    }

    // Placed on whole points inside its rectangle; the breakpoint movable.
    void columnsAsALayout()
    {
        ProportionalColumns columns({3, 2}, 20, 832, false);
        fill(columns, {{100, 50}, {100, 80}});
        QCOMPARE(columns.heightForWidth(832), 80);
        // The origin is added to whole columns: 10 + 487 + 20 = 517.
        QCOMPARE(placed(columns, QRect(10, 5, 832, 80)), (Rects{{10, 5, 487, 50}, {517, 5, 325, 80}}));
        QCOMPARE(columns.heightForWidth(831), 150);
        // Moving the breakpoint must also discard heights worked out before: 500 stacked a moment
        // ago and now gives one row of 80.
        columns.setFrom(0);
        QCOMPARE(columns.heightForWidth(500), 80);
        columns.setFrom(qInf());
        QCOMPARE(placed(columns, QRect(0, 0, 2000, 150)), (Rects{{0, 0, 2000, 50}, {0, 70, 2000, 80}}));

        // Items that wrap like text: each is asked for its height at its column's width.
        ProportionalColumns wrapping({2, 3}, 20, 832, false);
        // The areas are written as products of the column widths at 1000, which are 392 and 588,
        // so the heights there come out as exactly 10 and 30.
        fill(wrapping, {{100, 20, 392 * 10}, {100, 20, 588 * 30}});
        QCOMPARE(wrapping.heightForWidth(1000), 30);
        QCOMPARE(placed(wrapping, QRect(10, 5, 1000, 30)), (Rects{{10, 5, 392, 10}, {422, 5, 588, 30}}));
        // Stacked at 784, the same items are measured anew: 3920 / 784 = 5 and 17640 / 784 = 22.5,
        // rounded up to 23. The second starts at 5 + 20.
        QCOMPARE(placed(wrapping, QRect(0, 0, 784, 100)), (Rects{{0, 0, 784, 5}, {0, 25, 784, 23}}));
        ProportionalColumns none({2, 3}, 20, 832, false);
        QCOMPARE(none.heightForWidth(700), 0);
    }

    // A hidden item takes no place: the next one takes its column, or its place in the stack.
    void columnsWithAHiddenItem()
    {
        QWidget host;
        auto *layout = new ProportionalColumns({1, 1}, 8, 440, true, &host);
        auto *first = new QWidget;
        first->setFixedHeight(40);
        auto *second = new QWidget;
        second->setFixedHeight(30);
        layout->addWidget(first);
        layout->addWidget(second);
        first->hide();
        layout->setGeometry(QRect(0, 0, 448, 30));
        // (448 - 8) / 2 gives a column of 220. The second widget stands in the first one, and the
        // other stays empty rather than being added to it.
        QCOMPARE(second->geometry(), QRect(0, 0, 220, 30));
        // Stacked, the hidden item must not leave its gap behind, so the height is 30 and not 38.
        QCOMPARE(layout->heightForWidth(300), 30);
        layout->setGeometry(QRect(0, 0, 300, 30));
        QCOMPARE(second->geometry(), QRect(0, 0, 300, 30));
    }

    // Seven items: a filling one, then heights 40, 20, 10, 10, 10 and 50; every item takes its row's height.
    void grid_data()
    {
        QTest::addColumn<QList<ResponsiveGrid::Step>>("steps");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QList<Sized>>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");

        // Each step is a least width with its number of columns, widest first. Below the last of
        // these there is one column.
        const QList<ResponsiveGrid::Step> threeTwo{{784, 3}, {496, 2}};
        // The last step starts at 0, so the width alone never brings this grid under two columns;
        // only an item too wide for its cell does.
        const QList<ResponsiveGrid::Step> fourToTwo{{800, 4}, {600, 3}, {0, 2}};
        const QList<Sized> seven{{100, 30, 0, true}, {100, 40}, {100, 20}, {100, 10}, {100, 10}, {100, 10}, {100, 50}};
        // Three columns of 764 / 3 ≈ 254.67, rounded at both edges; rows of 3, 3 and 1.
        QTest::newRow("784: three columns")
            << threeTwo << 10 << seven << 784
            << Rects{{0, 0, 255, 40},  {265, 0, 254, 40},  {529, 0, 255, 40}, {0, 50, 255, 10},
                     {265, 50, 254, 10}, {529, 50, 255, 10}, {0, 70, 255, 50}};
        // 773 / 2 is 386.5, so the first column ends at 387 and the second runs from 397 to 783.
        // The rows are 40, 20, 10 and 50 high, each after its tallest item.
        QTest::newRow("783: two columns")
            << threeTwo << 10 << seven << 783
            << Rects{{0, 0, 387, 40},   {397, 0, 386, 40}, {0, 50, 387, 20},  {397, 50, 386, 20},
                     {0, 80, 387, 10}, {397, 80, 386, 10}, {0, 100, 387, 50}};
        QTest::newRow("496: two columns")
            << threeTwo << 10 << seven << 496
            << Rects{{0, 0, 243, 40},   {253, 0, 243, 40}, {0, 50, 243, 20},  {253, 50, 243, 20},
                     {0, 80, 243, 10}, {253, 80, 243, 10}, {0, 100, 243, 50}};
        // In one column each item is a row of its own, so the filling item is 30 high here and not
        // the 40 it had beside its neighbour.
        QTest::newRow("495: one column")
            << threeTwo << 10 << seven << 495
            << Rects{{0, 0, 495, 30},   {0, 40, 495, 40},  {0, 90, 495, 20}, {0, 120, 495, 10},
                     {0, 140, 495, 10}, {0, 160, 495, 10}, {0, 180, 495, 50}};
        // Cells of 191; the first row as tall as its tallest card at that width (1910 / 191
        // = 10 would be shorter than 30), the second 12 lower, three cards at the left.
        QTest::newRow("800: four columns")
            << fourToTwo << 12 << QList<Sized>{{100, 30}, {50, 10, 1910}, {10, 10}, {10, 10}, {10, 20}, {10, 5}, {10, 5}}
            << 800
            << Rects{{0, 0, 191, 30},  {203, 0, 191, 30},  {406, 0, 191, 30}, {609, 0, 191, 30},
                     {0, 42, 191, 20}, {203, 42, 191, 20}, {406, 42, 191, 20}};
        // 4 and 3 columns leave cells of 191 and 258; 2 leave 394.
        QTest::newRow("an item wider than the cell takes fewer columns")
            << fourToTwo << 12 << QList<Sized>{{300, 10}, {10, 20}, {10, 5}} << 800
            << Rects{{0, 0, 394, 20}, {406, 0, 394, 20}, {0, 32, 394, 5}};
        // 500 is wider than even the cells of 394, so the grid goes below its last step to a
        // single column.
        QTest::newRow("an item wider than any cell: one column")
            << fourToTwo << 12 << QList<Sized>{{500, 10}, {10, 20}} << 800 << Rects{{0, 0, 800, 10}, {0, 22, 800, 20}};
        QTest::newRow("no items") << threeTwo << 10 << QList<Sized>{} << 900 << Rects{};
    }

    void grid()
    {
        QFETCH(QList<ResponsiveGrid::Step>, steps);
        QFETCH(int, spacing);
        QFETCH(QList<Sized>, items);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        ResponsiveGrid grid(spacing, steps);
        fill(grid, items);
        const int height = grid.heightForWidth(width);
        QCOMPARE(placed(grid, QRect(0, 0, width, height)), expected);
        // The last rectangle is enough here, unlike in columns(), because items take their row's
        // height and the last item is always in the bottom row.
        QCOMPARE(height, expected.isEmpty() ? 0 : expected.last().bottom() + 1);
        int widest = 0;
        // The least width is that of one column holding the widest item, since the grid can always
        // fall back to that.
        for (const Sized &item : items)
            widest = qMax(widest, item.width);
        if (!items.isEmpty())
            QCOMPARE(grid.minimumSize().width(), widest);
    }

    void gridColumnCount_data()
    {
        QTest::addColumn<QList<ResponsiveGrid::Step>>("steps");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        const QList<ResponsiveGrid::Step> threeTwo{{784, 3}, {496, 2}};
        const QList<ResponsiveGrid::Step> fourToTwo{{800, 4}, {600, 3}, {0, 2}};
        QTest::newRow("784") << threeTwo << 784 << 3;
        QTest::newRow("783") << threeTwo << 783 << 2;
        QTest::newRow("496") << threeTwo << 496 << 2;
        QTest::newRow("495") << threeTwo << 495 << 1;
        // No step reaches down to 0, so one column is left. The same width further down gives 2,
        // because those steps include one from 0.
        QTest::newRow("no width, one below the steps") << threeTwo << 0 << 1;
        QTest::newRow("just under 800") << fourToTwo << 799 << 3;
        QTest::newRow("exactly 800") << fourToTwo << 800 << 4;
        QTest::newRow("exactly 600") << fourToTwo << 600 << 3;
        QTest::newRow("just under 600") << fourToTwo << 599 << 2;
        QTest::newRow("no width, the last step") << fourToTwo << 0 << 2;
        QTest::newRow("no steps") << QList<ResponsiveGrid::Step>{} << 2000 << 1;
    }

    void gridColumnCount()
    {
        QFETCH(QList<ResponsiveGrid::Step>, steps);
        QFETCH(int, width);
        QFETCH(int, columns);
        // The empty list holds no items, so the steps alone decide and no wide item can lower the
        // count.
        QCOMPARE(ResponsiveGrid(12, steps).columnCount(width, {}), columns);
    }

    // Asked for its preferred size it assumes its first step's width.
    void gridPreferredSize()
    {
        ResponsiveGrid grid(10, {{784, 3}, {496, 2}});
        QCOMPARE(grid.sizeHint(), QSize(784, 0));
        fill(grid, {{100, 30}, {100, 40}, {100, 20}, {100, 10}});
        // Three of the four items share the first row at 784, 40 high, and the fourth needs a
        // second row of 10 after the gap. The empty grid above has the same width.
        QCOMPARE(grid.sizeHint(), QSize(784, 40 + 10 + 10));
        // Four columns of 191 at 800: the wrapping card is 1910 / 191 = 10 high.
        ResponsiveGrid cards(12, {{800, 4}, {600, 3}, {0, 2}});
        fill(cards, {{150, 6, 1910}, {50, 4}});
        // The card's own hint of 6 is for its preferred 150; at 191 it is measured again and gives
        // 10, which sets the row's height.
        QCOMPARE(cards.sizeHint(), QSize(800, 10));
        ResponsiveGrid empty(12, {{800, 4}, {600, 3}, {0, 2}});
        // The steps give four columns at 900, but without an item there is no row and no gap to
        // count.
        QCOMPARE(empty.heightForWidth(900), 0);
    }
};

// Supplies main() with a GUI application, which the widgets and layouts above need before they are
// made. The include after it brings in the meta-object code of a class defined in a source file.
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
