#include "views/layouts/at_least.h"
#include "views/layouts/delivery_columns.h"
#include "views/layouts/delivery_flex.h"
#include "views/layouts/delivery_grid.h"
#include "views/layouts/design_grid.h"
#include "views/layouts/eng_columns.h"
#include "views/layouts/field_grid.h"
#include "views/layouts/first_fit.h"
#include "views/layouts/flow_layout.h"
#include "views/layouts/home_trailing.h"
#include "views/layouts/quality_columns.h"
#include "views/layouts/team_columns.h"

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
    void setGeometry(const QRect &rect) override { m_geometry = rect; }
    bool hasHeightForWidth() const override { return m_area > 0; }
    int heightForWidth(int width) const override { return width > 0 ? (m_area + width - 1) / width : 0; }

private:
    QSize m_hint;
    int m_area;
    bool m_fills;
    QRect m_geometry;
};

struct Sized
{
    int width;
    int height;
    int area = 0;
    bool fills = false;
};

using Rects = QList<QRect>;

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
    for (const Sized &item : items)
        layout.addItem(new Item(item.width, item.height, item.area, item.fills));
}

// A flow child: a preferred width, a fixed height and its flex values.
struct FlexItem
{
    qreal ideal;
    qreal height;
    std::optional<qreal> basis = std::nullopt;
    qreal grow = 0;
    bool pushed = false;
};

QList<DeliveryFlex::Child> flexChildren(const QList<FlexItem> &items)
{
    QList<DeliveryFlex::Child> result;
    for (const FlexItem &item : items)
        result.append({item.ideal, item.basis, item.grow, item.pushed, [height = item.height](qreal) { return height; }});
    return result;
}

// Two fixed-size widgets, side by side when 190 wide or more, else one above the other.
struct TwoWays
{
    QWidget host;
    QWidget *name = new QWidget;
    QWidget *badge = new QWidget;
    FirstFit *fit = new FirstFit(&host);

    TwoWays()
    {
        name->setFixedSize(100, 20);
        badge->setFixedSize(80, 30);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addItem(fit->use(name));
        row->addItem(fit->use(badge));
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        column->addItem(fit->use(name));
        column->addItem(fit->use(badge));
        fit->addArrangement(row);
        fit->addArrangement(column);
    }

    Rects placedAt(int width)
    {
        fit->setGeometry(QRect(0, 0, width, fit->heightForWidth(width)));
        return {name->geometry(), badge->geometry()};
    }
};

// Rectangles equal within a millionth of a point.
bool near(const QList<QRectF> &actual, const QList<QRectF> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QRectF &a = actual.at(i);
        const QRectF &b = expected.at(i);
        for (const auto &[x, y] : {std::pair(a.x(), b.x()), std::pair(a.y(), b.y()), std::pair(a.width(), b.width()),
                                   std::pair(a.height(), b.height())}) {
            if (qAbs(x - y) > 1e-6)
                return false;
        }
    }
    return true;
}

QString shown(const QList<QRectF> &rects)
{
    QStringList parts;
    for (const QRectF &rect : rects)
        parts.append(QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
    return parts.join(u' ');
}

} // namespace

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

        QTest::newRow("third item wraps below the tallest")
            << 6 << QList<Sized>{{40, 10}, {40, 20}, {40, 15}} << 100
            << Rects{{0, 0, 40, 10}, {46, 0, 40, 20}, {0, 26, 40, 15}} << 41;
        QTest::newRow("exact fit stays on the line")
            << 10 << QList<Sized>{{45, 10}, {45, 10}} << 100 << Rects{{0, 0, 45, 10}, {55, 0, 45, 10}} << 10;
        QTest::newRow("wide first item takes the line width on the first line")
            << 6 << QList<Sized>{{300, 10, 3000}, {40, 10}} << 200
            << Rects{{0, 0, 200, 15}, {0, 21, 40, 10}} << 31;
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
        QCOMPARE(placed(layout, QRect(0, 0, width, 500)), expected);
    }

    void flowIdealSizeIsOneLine()
    {
        FlowLayout layout(6);
        fill(layout, {{40, 10}, {40, 20}, {40, 15}});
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
        QCOMPARE(placed(layout, QRect(20, 30, 100, 60)), (Rects{{28, 34, 40, 10}, {28, 50, 40, 10}}));
    }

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
        QTest::newRow("gaps wider than the width give empty columns")
            << QList<qreal>{1, 1, 1} << 20 << QList<Sized>{{10, 10}, {10, 12}}
            << Rects{{0, 0, 0, 12}, {12, 0, 0, 12}} << 12;
        QTest::newRow("no weights place nothing")
            << QList<qreal>{} << 300 << QList<Sized>{{10, 10}} << Rects{{}} << 0;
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
        FieldGrid grid(weights, 12, 8);
        fill(grid, items);
        QCOMPARE(grid.heightForWidth(width), height);
        QCOMPARE(placed(grid, QRect(0, 0, width, 500)), expected);
    }

    void fieldGridColumns()
    {
        FieldGrid grid({2, 1, 1}, 12, 8);
        QCOMPARE(grid.columns(412), (QList<qreal>{194, 97, 97}));
    }

    void fieldGridIdealSizeAssumes640()
    {
        FieldGrid grid({1, 1}, 20, 8);
        // Columns of 310 at 640: the wrapping cell is 3100 / 310 = 10 high.
        fill(grid, {{400, 6, 3100}, {50, 4}});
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
        QCOMPARE(layout->heightForWidth(width), height);
        layout->setGeometry(QRect(0, 0, width, 30));
        QCOMPARE(!content->isHidden(), shown);
        if (shown)
            QCOMPARE(content->geometry(), QRect(0, 0, width, 30));
        // Widening again brings it back.
        layout->setGeometry(QRect(0, 0, 600, 30));
        QVERIFY(!content->isHidden());
    }

    void atLeastWithoutItemIsEmpty()
    {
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
            label->setFixedSize(60, 20);
            flow->addWidget(label);
            labels.append(label);
        }
        column->addWidget(chips);
        column->addStretch(1);

        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(chips->height(), 20);
        QCOMPARE(labels.at(3)->pos(), QPoint(198, 0));

        window.resize(130, 400);
        QTRY_COMPARE(chips->height(), 20 + 6 + 20);
        QCOMPARE(labels.at(1)->pos(), QPoint(66, 0));
        QCOMPARE(labels.at(2)->pos(), QPoint(0, 26));

        labels.at(0)->hide();
        QTRY_COMPARE(labels.at(1)->pos(), QPoint(0, 0));
    }

    // Main item 400 wide, wrapping like text (12000 of area); side item 200 × 26.
    void homeTrailing_data()
    {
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
        QTest::newRow("one less wraps, indented and below")
            << int(Qt::AlignBottom) << 575 << Rects{{0, 0, 575, 21}, {8, 33, 200, 26}} << 59;
        QTest::newRow("narrower than the side item")
            << int(Qt::AlignBottom) << 100 << Rects{{0, 0, 100, 120}, {8, 132, 92, 26}} << 158;
    }

    void homeTrailing()
    {
        QFETCH(int, align);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        HomeTrailing layout(16, 360, Qt::Alignment(align), 12, 8);
        fill(layout, {{400, 30, 12000}, {200, 26}});
        QCOMPARE(layout.heightForWidth(width), height);
        QCOMPARE(placed(layout, QRect(0, 0, width, height)), expected);
    }

    void homeTrailingWithFewerItems()
    {
        HomeTrailing none(16, 360, Qt::AlignBottom, 12, 0);
        QCOMPARE(none.sizeHint(), QSize(0, 0));
        QCOMPARE(none.heightForWidth(500), 0);

        HomeTrailing one(16, 360, Qt::AlignBottom, 12, 0);
        fill(one, {{400, 30, 12000}});
        QCOMPARE(placed(one, QRect(0, 0, 600, 40)), (Rects{{0, 0, 600, 20}}));

        // A hidden side item gives the main item the whole width.
        QWidget host;
        auto *layout = new HomeTrailing(16, 360, Qt::AlignBottom, 12, 0, &host);
        auto *title = new QWidget;
        title->setFixedHeight(30);
        auto *tag = new QWidget;
        tag->setFixedSize(200, 26);
        layout->addWidget(title);
        layout->addWidget(tag);
        tag->hide();
        QCOMPARE(layout->heightForWidth(400), 30);
        layout->setGeometry(QRect(0, 0, 400, 30));
        QCOMPARE(title->geometry(), QRect(0, 0, 400, 30));
    }

    // Preferred size: both side by side; a main item of at least minMain keeps the line.
    void homeTrailingPreferredSize()
    {
        HomeTrailing layout(16, 360, Qt::AlignBottom, 12, 0);
        fill(layout, {{400, 30}, {200, 26}});
        QCOMPARE(layout.sizeHint(), QSize(616, 30));
        HomeTrailing narrowMain(16, 360, Qt::AlignBottom, 12, 0);
        fill(narrowMain, {{300, 30}, {200, 26}});
        QCOMPARE(narrowMain.sizeHint(), QSize(516, 30 + 12 + 26));
    }

    // Two columns share 1:1 (or 3:2), 20 apart, side by side from 832; the second item
    // wraps like text, so its height depends on its width.
    void teamColumns_data()
    {
        QTest::addColumn<QList<qreal>>("shares");
        QTest::addColumn<QList<Sized>>("children");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Rects>("expected");
        const QList<Sized> two{{100, 50}, {300, 30, 24360}};
        QTest::newRow("exactly wide: two columns of the full row height")
            << QList<qreal>{1, 1} << two << 832 << 60 << Rects{{0, 0, 406, 60}, {426, 0, 406, 60}};
        QTest::newRow("one less stacks at the full width")
            << QList<qreal>{1, 1} << two << 831 << 50 + 20 + 30 << Rects{{0, 0, 831, 50}, {0, 70, 831, 30}};
        QTest::newRow("shares 3 and 2")
            << QList<qreal>{3, 2} << two << 1000 << 63 << Rects{{0, 0, 588, 63}, {608, 0, 392, 63}};
        QTest::newRow("a share without an item keeps its column")
            << QList<qreal>{1, 1} << QList<Sized>{{100, 50}} << 900 << 50 << Rects{{0, 0, 440, 50}};
        QTest::newRow("an item beyond the shares is not placed side by side")
            << QList<qreal>{1} << QList<Sized>{{100, 50}, {100, 90}} << 900 << 50
            << Rects{{0, 0, 900, 50}, {}};
        QTest::newRow("no items, side by side") << QList<qreal>{1, 1} << QList<Sized>{} << 900 << 0 << Rects{};
        QTest::newRow("no items, stacked") << QList<qreal>{1, 1} << QList<Sized>{} << 400 << 0 << Rects{};
    }

    void teamColumns()
    {
        QFETCH(QList<qreal>, shares);
        QFETCH(QList<Sized>, children);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Rects, expected);
        TeamColumns layout(shares, 20, 832);
        fill(layout, children);
        QCOMPARE(layout.heightForWidth(width), height);
        QCOMPARE(placed(layout, QRect(0, 0, width, height)), expected);
    }

    void teamColumnsSwitchAndOpenWidth()
    {
        TeamColumns layout({1, 1}, 20, 832);
        QVERIFY(layout.sideBySide(832));
        QVERIFY(!layout.sideBySide(831.5));
        QVERIFY(!layout.sideBySide(qQNaN()));
        QCOMPARE(layout.widths(832), (QList<qreal>{406, 406}));
        QCOMPARE(TeamColumns({3, 2}, 20, 832).widths(1000), (QList<qreal>{588, 392}));

        // Asked for its preferred size, the layout sits side by side at exactly `wide`.
        fill(layout, {{100, 50}, {300, 30, 24360}});
        QCOMPARE(layout.sizeHint(), QSize(832, 60));
    }

    // A hidden item leaves its column empty and takes no place in the stack.
    void teamColumnsWithAHiddenItem()
    {
        QWidget host;
        auto *layout = new TeamColumns({1, 1}, 8, 440, &host);
        auto *first = new QWidget;
        first->setFixedHeight(40);
        auto *second = new QWidget;
        second->setFixedHeight(30);
        layout->addWidget(first);
        layout->addWidget(second);
        first->hide();
        layout->setGeometry(QRect(0, 0, 448, 30));
        QCOMPARE(second->geometry(), QRect(228, 0, 220, 30));
        QCOMPARE(layout->heightForWidth(300), 30);
        layout->setGeometry(QRect(0, 0, 300, 30));
        QCOMPARE(second->geometry(), QRect(0, 0, 300, 30));
    }

    void deliveryFlexFrames_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("h");
        QTest::addColumn<QList<FlexItem>>("items");
        QTest::addColumn<QList<QRectF>>("expected");

        // 100 + 16 + 100 = 216 fits; 216 + 16 + 100 = 332 does not.
        QTest::newRow("third wraps") << 300.0 << 16.0 << QList<FlexItem>{{100, 20}, {100, 20}, {100, 20}}
                                     << QList<QRectF>{{0, 0, 100, 20}, {116, 0, 100, 20}, {0, 28, 100, 20}};
        QTest::newRow("exactly the width stays on the line")
            << 216.0 << 16.0 << QList<FlexItem>{{100, 20}, {100, 20}}
            << QList<QRectF>{{0, 0, 100, 20}, {116, 0, 100, 20}};
        QTest::newRow("wider than the line gets the line")
            << 300.0 << 16.0 << QList<FlexItem>{{50, 20}, {900, 30}, {50, 20}}
            << QList<QRectF>{{0, 0, 50, 20}, {0, 28, 300, 30}, {0, 66, 50, 20}};
        QTest::newRow("basis and grow take the whole line")
            << 500.0 << 16.0 << QList<FlexItem>{{40, 20, 300, 1}} << QList<QRectF>{{0, 0, 500, 20}};
        // Spare 500 - 200 - 20 = 280, shared 1 : 3.
        QTest::newRow("grow 1 to 3") << 500.0 << 20.0
                                     << QList<FlexItem>{{100, 20, std::nullopt, 1}, {100, 20, std::nullopt, 3}}
                                     << QList<QRectF>{{0, 0, 170, 20}, {190, 0, 310, 20}};
        QTest::newRow("basis wider than the line: no spare")
            << 200.0 << 10.0 << QList<FlexItem>{{50, 20, 400, 1}} << QList<QRectF>{{0, 0, 200, 20}};
        // Used 50 + 10 + 50 + 10 + 50 = 170; spare 130 goes before the pushed item.
        QTest::newRow("pushed with the items after it")
            << 300.0 << 10.0 << QList<FlexItem>{{50, 20}, {50, 20, std::nullopt, 0, true}, {50, 20}}
            << QList<QRectF>{{0, 0, 50, 20}, {190, 0, 50, 20}, {250, 0, 50, 20}};
        QTest::newRow("only the first pushed item counts")
            << 300.0 << 10.0
            << QList<FlexItem>{{50, 20, std::nullopt, 0, true}, {50, 20}, {50, 20, std::nullopt, 0, true}}
            << QList<QRectF>{{130, 0, 50, 20}, {190, 0, 50, 20}, {250, 0, 50, 20}};
        QTest::newRow("grown line leaves nothing to push")
            << 300.0 << 10.0 << QList<FlexItem>{{50, 20, std::nullopt, 1}, {50, 20, std::nullopt, 0, true}}
            << QList<QRectF>{{0, 0, 240, 20}, {250, 0, 50, 20}};
        QTest::newRow("centred in the line, next line below the tallest")
            << 200.0 << 10.0 << QList<FlexItem>{{50, 40}, {50, 20}, {150, 10}}
            << QList<QRectF>{{0, 0, 50, 40}, {60, 10, 50, 20}, {0, 48, 150, 10}};
        QTest::newRow("no items") << 200.0 << 10.0 << QList<FlexItem>{} << QList<QRectF>{};
    }

    void deliveryFlexFrames()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, h);
        QFETCH(QList<FlexItem>, items);
        QFETCH(QList<QRectF>, expected);
        QCOMPARE(DeliveryFlex::frames(width, h, 8, flexChildren(items)), expected);
    }

    void deliveryFlexAsALayout()
    {
        QWidget host;
        auto *flow = new DeliveryFlex(16, 8, &host);
        QList<QWidget *> widgets;
        for (int width : {100, 100, 100}) {
            auto *widget = new QWidget;
            widget->setFixedSize(width, 20);
            flow->addWidget(widget);
            widgets.append(widget);
        }
        // Unbounded: one line, each item with h after it, the last h unused.
        QCOMPARE(flow->sizeHint(), QSize(332, 20));
        QCOMPARE(flow->heightForWidth(300), 48);
        flow->setGeometry(QRect(10, 10, 300, 48));
        QCOMPARE(widgets.at(2)->geometry(), QRect(10, 38, 100, 20));

        // A growing item takes the spare h of the unbounded line too.
        flow->flex(widgets.at(0), 1);
        widgets.at(0)->setMaximumWidth(QWIDGETSIZE_MAX);
        QCOMPARE(flow->sizeHint(), QSize(348, 20));

        // Hidden items take no place; a pushed one keeps its values by widget.
        flow->flexPushed(widgets.at(2));
        widgets.at(1)->hide();
        flow->flex(widgets.at(0), 0);
        flow->setGeometry(QRect(0, 0, 300, 20));
        QCOMPARE(widgets.at(2)->geometry(), QRect(200, 0, 100, 20));
    }

    void deliveryFlexEmpty()
    {
        DeliveryFlex flow(16, 8);
        QCOMPARE(flow.sizeHint(), QSize(0, 0));
        QCOMPARE(flow.heightForWidth(300), 0);
    }

    void qualityColumnsFrames_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<qreal>>("shares");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<QList<QRectF>>("expected");
        QTest::addColumn<qreal>("height");

        const QList<qreal> twoThree{2, 3};
        QTest::newRow("2 : 3 at 1000") << 1000.0 << twoThree << 20.0 << QList<qreal>{50, 80}
                                       << QList<QRectF>{{0, 0, 392, 50}, {412, 0, 588, 80}} << 80.0;
        QTest::newRow("3 : 2 at 1000") << 1000.0 << QList<qreal>{3, 2} << 20.0 << QList<qreal>{90, 80}
                                       << QList<QRectF>{{0, 0, 588, 90}, {608, 0, 392, 80}} << 90.0;
        // 2 × 832 ÷ 5 = 332.8.
        QTest::newRow("852: the lead rounds, the trail takes the rest")
            << 852.0 << twoThree << 20.0 << QList<qreal>{50, 80} << QList<QRectF>{{0, 0, 333, 50}, {353, 0, 499, 80}}
            << 80.0;
        QTest::newRow("833 halves: the half point goes to the lead")
            << 833.0 << QList<qreal>{1, 1} << 0.0 << QList<qreal>{50, 80}
            << QList<QRectF>{{0, 0, 417, 50}, {417, 0, 416, 80}} << 80.0;
        QTest::newRow("832 side by side") << 832.0 << twoThree << 20.0 << QList<qreal>{50, 80}
                                          << QList<QRectF>{{0, 0, 325, 50}, {345, 0, 487, 80}} << 80.0;
        QTest::newRow("831 stacked") << 831.0 << twoThree << 20.0 << QList<qreal>{50, 80}
                                     << QList<QRectF>{{0, 0, 831, 50}, {0, 70, 831, 80}} << 150.0;
        QTest::newRow("not a number stacks") << qQNaN() << twoThree << 20.0 << QList<qreal>{50, 80}
                                             << QList<QRectF>{{0, 0, qQNaN(), 50}, {0, 70, qQNaN(), 80}} << 150.0;
        QTest::newRow("three stack however wide")
            << 2000.0 << twoThree << 20.0 << QList<qreal>{50, 80, 10}
            << QList<QRectF>{{0, 0, 2000, 50}, {0, 70, 2000, 80}, {0, 170, 2000, 10}} << 180.0;
        QTest::newRow("one takes the full width")
            << 1000.0 << twoThree << 20.0 << QList<qreal>{50} << QList<QRectF>{{0, 0, 1000, 50}} << 50.0;
        QTest::newRow("none") << 1000.0 << twoThree << 20.0 << QList<qreal>{} << QList<QRectF>{} << 0.0;
    }

    void qualityColumnsFrames()
    {
        QFETCH(qreal, width);
        QFETCH(QList<qreal>, shares);
        QFETCH(qreal, spacing);
        QFETCH(QList<qreal>, heights);
        QFETCH(QList<QRectF>, expected);
        QFETCH(qreal, height);
        QList<QualityColumns::Measure> items;
        for (const qreal each : heights)
            items.append([each](qreal) { return each; });
        const QualityColumns columns(shares.at(0), shares.at(1), spacing);
        const QList<QRectF> frames = columns.frames(width, items);
        QCOMPARE(frames.size(), expected.size());
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QRectF &got = frames.at(i);
            const QRectF &want = expected.at(i);
            QCOMPARE(got.topLeft(), want.topLeft());
            QCOMPARE(got.height(), want.height());
            QVERIFY2(got.width() == want.width() || (qIsNaN(got.width()) && qIsNaN(want.width())),
                     qPrintable(QString::number(got.width())));
        }
        QCOMPARE(QualityColumns::height(frames), height);
    }

    void qualityColumnsAsALayout()
    {
        // Items that wrap like text: each is asked for its height at its column's width.
        QualityColumns columns(2, 3, 20);
        fill(columns, {{100, 20, 392 * 10}, {100, 20, 588 * 30}});
        QCOMPARE(columns.heightForWidth(1000), 30);
        QCOMPARE(placed(columns, QRect(10, 5, 1000, 30)), (Rects{{10, 5, 392, 10}, {422, 5, 588, 30}}));
        // Placed by the granted width: stacked below the breakpoint.
        QCOMPARE(placed(columns, QRect(0, 0, 784, 100)), (Rects{{0, 0, 784, 5}, {0, 25, 784, 23}}));
        // Without a width it is measured at the breakpoint, side by side.
        QCOMPARE(columns.sizeHint(), QSize(832, 37));

        QualityColumns none(2, 3, 20);
        QCOMPARE(none.heightForWidth(700), 0);
    }

    void deliveryColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QList<Sized>>("items");
        QTest::addColumn<Rects>("expected");

        const Sized fill{100, 50, 0, true};
        // Shares 3 : 2 of 704 - 20 give 410.4 and 273.6.
        QTest::newRow("704: side by side") << 704 << false << QList<Sized>{{100, 50}, {100, 120}}
                                           << Rects{{0, 0, 410, 50}, {430, 0, 274, 120}};
        QTest::newRow("703: stacked") << 703 << false << QList<Sized>{{100, 50}, {100, 120}}
                                      << Rects{{0, 0, 703, 50}, {0, 70, 703, 120}};
        QTest::newRow("stretch: a filling item takes the tallest column")
            << 704 << true << QList<Sized>{fill, {100, 120}} << Rects{{0, 0, 410, 120}, {430, 0, 274, 120}};
        QTest::newRow("stretch: other items keep their height")
            << 704 << true << QList<Sized>{{100, 50}, {100, 120}} << Rects{{0, 0, 410, 50}, {430, 0, 274, 120}};
        QTest::newRow("without stretch a filling item keeps its height")
            << 704 << false << QList<Sized>{fill, {100, 120}} << Rects{{0, 0, 410, 50}, {430, 0, 274, 120}};
        QTest::newRow("stacked: stretch plays no part")
            << 703 << true << QList<Sized>{fill, {100, 120}} << Rects{{0, 0, 703, 50}, {0, 70, 703, 120}};
        QTest::newRow("more items than shares: the extra one only when stacked")
            << 704 << false << QList<Sized>{{100, 50}, {100, 60}, {100, 200}}
            << Rects{{0, 0, 410, 50}, {430, 0, 274, 60}, {0, 0, 0, 0}};
        QTest::newRow("more items than shares, stacked")
            << 703 << false << QList<Sized>{{100, 50}, {100, 60}, {100, 200}}
            << Rects{{0, 0, 703, 50}, {0, 70, 703, 60}, {0, 150, 703, 200}};
        QTest::newRow("fewer items than shares") << 1000 << false << QList<Sized>{{100, 50}}
                                                 << Rects{{0, 0, 588, 50}};
    }

    void deliveryColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, stretch);
        QFETCH(QList<Sized>, items);
        QFETCH(Rects, expected);
        DeliveryColumns columns({3, 2}, 20, 704, stretch);
        fill(columns, items);
        const int height = columns.heightForWidth(width);
        QCOMPARE(placed(columns, QRect(0, 0, width, height)), expected);
        int bottom = 0;
        for (const QRect &rect : expected)
            bottom = qMax(bottom, rect.bottom() + 1);
        QCOMPARE(height, bottom);
    }

    void deliveryColumnsPreferredSizeIsTheColumns()
    {
        DeliveryColumns columns({3, 2}, 20, 704, true);
        QCOMPARE(columns.sizeHint(), QSize(704, 0));
        fill(columns, {{100, 50}, {100, 120}});
        QCOMPARE(columns.sizeHint(), QSize(704, 120));
        QCOMPARE(DeliveryColumns::widths(704, {3, 2}, 20), (QList<qreal>{410.4, 273.6}));
    }

    void deliveryGrid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");

        // Three columns of 764 / 3 ≈ 254.67; rows of 3, 3 and 1; the filling first item takes its row's 40.
        QTest::newRow("784: three columns") << 784
                                            << Rects{{0, 0, 255, 40},   {265, 0, 254, 40},  {529, 0, 255, 20},
                                                     {0, 50, 255, 10},  {265, 50, 254, 10}, {529, 50, 255, 10},
                                                     {0, 70, 255, 50}};
        QTest::newRow("783: two columns") << 783
                                          << Rects{{0, 0, 387, 40},   {397, 0, 386, 40},   {0, 50, 387, 20},
                                                   {397, 50, 386, 10}, {0, 80, 387, 10},   {397, 80, 386, 10},
                                                   {0, 100, 387, 50}};
        QTest::newRow("496: two columns") << 496
                                          << Rects{{0, 0, 243, 40},   {253, 0, 243, 40},   {0, 50, 243, 20},
                                                   {253, 50, 243, 10}, {0, 80, 243, 10},   {253, 80, 243, 10},
                                                   {0, 100, 243, 50}};
        QTest::newRow("495: one column") << 495
                                         << Rects{{0, 0, 495, 30},   {0, 40, 495, 40},   {0, 90, 495, 20},
                                                  {0, 120, 495, 10}, {0, 140, 495, 10},  {0, 160, 495, 10},
                                                  {0, 180, 495, 50}};
    }

    void deliveryGrid()
    {
        QFETCH(int, width);
        QFETCH(Rects, expected);
        DeliveryGrid grid(10, 784, 496);
        fill(grid, {{100, 30, 0, true}, {100, 40}, {100, 20}, {100, 10}, {100, 10}, {100, 10}, {100, 50}});
        const int height = grid.heightForWidth(width);
        QCOMPARE(placed(grid, QRect(0, 0, width, height)), expected);
        QCOMPARE(height, expected.last().bottom() + 1);
    }

    void deliveryGridPreferredSizeIsThreeColumns()
    {
        DeliveryGrid grid(10, 784, 496);
        QCOMPARE(grid.sizeHint(), QSize(784, 0));
        fill(grid, {{100, 30}, {100, 40}, {100, 20}, {100, 10}});
        QCOMPARE(grid.sizeHint(), QSize(784, 40 + 10 + 10));
        QCOMPARE(grid.columnWidth(784), 764.0 / 3);
    }

    void firstFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("height");
        QTest::addColumn<Rects>("expected");
        QTest::newRow("row fits exactly") << 190 << 0 << 30 << Rects{{0, 5, 100, 20}, {110, 0, 80, 30}};
        QTest::newRow("one short stacks") << 189 << 1 << 54 << Rects{{0, 0, 100, 20}, {0, 24, 80, 30}};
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
        QCOMPARE(layout.name->parentWidget(), &layout.host);
    }

    void firstFitPreferredSizeIsTheFirstArrangement()
    {
        TwoWays layout;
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
        delete layout.badge;
        // Only the name is left: it fits in a row of 100.
        QCOMPARE(layout.fit->choice(100), 0);
        QCOMPARE(layout.fit->heightForWidth(100), 20);
        layout.fit->setGeometry(QRect(0, 0, 100, 20));
        QCOMPARE(layout.name->geometry(), QRect(0, 0, 100, 20));
    }
    void designGridShape_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("cell");
        QTest::newRow("just under 800") << 799.5 << 3 << (799.5 - 24) / 3;
        QTest::newRow("exactly 800") << 800.0 << 4 << 191.0;
        QTest::newRow("exactly 600") << 600.0 << 3 << 192.0;
        QTest::newRow("just under 600") << 599.0 << 2 << 293.5;
        QTest::newRow("no number") << qQNaN() << 2 << qQNaN();
    }

    void designGridShape()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, cell);
        const DesignGrid::Shape shape = DesignGrid::shape(width, 12);
        QCOMPARE(shape.columns, columns);
        if (qIsNaN(cell))
            QVERIFY(qIsNaN(shape.cell));
        else
            QCOMPARE(shape.cell, cell);
    }

    void designGridRows()
    {
        // Seven cards at 800: cells of 191; the first row is as tall as its tallest card
        // at that width (1910 / 191 = 10 would be shorter than 30), the second starts
        // that height plus 12 lower, with three cards at the left.
        DesignGrid grid(12);
        fill(grid, {{100, 30}, {50, 10, 1910}, {10, 10}, {10, 10}, {10, 20}, {10, 5}, {10, 5}});
        QCOMPARE(grid.heightForWidth(800), 30 + 12 + 20);
        QCOMPARE(placed(grid, QRect(0, 0, 800, 500)),
                 (Rects{{0, 0, 191, 30}, {203, 0, 191, 30}, {406, 0, 191, 30}, {609, 0, 191, 30},
                        {0, 42, 191, 20}, {203, 42, 191, 20}, {406, 42, 191, 20}}));
    }

    void designGridIdealSizeAssumes600()
    {
        // Three columns of 192 at 600: the wrapping card is 1920 / 192 = 10 high.
        DesignGrid grid(12);
        fill(grid, {{400, 6, 1920}, {50, 4}});
        QCOMPARE(grid.sizeHint(), QSize(600, 10));
        DesignGrid empty(12);
        QCOMPARE(empty.sizeHint(), QSize(600, 0));
        QCOMPARE(empty.heightForWidth(900), 0);
    }
    void engColumnsFrames_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<QList<qreal>>("fractions");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<QList<QRectF>>("expected");

        const QList<qreal> threeTwo{3, 2};
        const QList<qreal> even{1, 1};
        const QList<qreal> two{50, 80};
        QTest::newRow("3:2 at 1000") << 832.0 << threeTwo << 20.0 << false << 1000.0 << two
                                     << QList<QRectF>{{0, 0, 588, 50}, {608, 0, 392, 80}};
        QTest::newRow("3:2 at 832, unrounded") << 832.0 << threeTwo << 20.0 << false << 832.0 << two
                                               << QList<QRectF>{{0, 0, 487.2, 50}, {507.2, 0, 324.8, 80}};
        QTest::newRow("831 stacks") << 832.0 << threeTwo << 20.0 << false << 831.0 << two
                                    << QList<QRectF>{{0, 0, 831, 50}, {0, 70, 831, 80}};
        QTest::newRow("always columns at 300") << 0.0 << even << 16.0 << false << 300.0 << two
                                               << QList<QRectF>{{0, 0, 142, 50}, {158, 0, 142, 80}};
        QTest::newRow("width 10: nothing left after the gap")
            << 0.0 << even << 16.0 << false << 10.0 << two << QList<QRectF>{{0, 0, 0, 50}, {16, 0, 0, 80}};
        QTest::newRow("5:6 at 1000") << 832.0 << QList<qreal>{5, 6} << 20.0 << false << 1000.0 << two
                                     << QList<QRectF>{{0, 0, 980.0 * 5 / 11, 50}, {980.0 * 5 / 11 + 20, 0, 980.0 * 6 / 11, 80}};
        QTest::newRow("third item wraps to the first column")
            << 0.0 << even << 16.0 << false << 300.0 << QList<qreal>{40, 60, 30}
            << QList<QRectF>{{0, 0, 142, 40}, {158, 0, 142, 60}, {0, 76, 142, 30}};
        QTest::newRow("one item keeps its column") << 832.0 << threeTwo << 20.0 << false << 1000.0 << QList<qreal>{50}
                                                   << QList<QRectF>{{0, 0, 588, 50}};
        QTest::newRow("a single share is one column") << 0.0 << QList<qreal>{1} << 20.0 << false << 1000.0 << two
                                                      << QList<QRectF>{{0, 0, 1000, 50}, {0, 70, 1000, 80}};
        QTest::newRow("no shares is one column") << 0.0 << QList<qreal>{} << 20.0 << false << 500.0 << two
                                                 << QList<QRectF>{{0, 0, 500, 50}, {0, 70, 500, 80}};
        QTest::newRow("never columns") << qInf() << even << 12.0 << false << 5000.0 << two
                                       << QList<QRectF>{{0, 0, 5000, 50}, {0, 62, 5000, 80}};
        QTest::newRow("stretch: the row's tallest height")
            << 0.0 << even << 20.0 << true << 420.0 << QList<qreal>{120, 200, 10}
            << QList<QRectF>{{0, 0, 200, 200}, {220, 0, 200, 200}, {0, 220, 200, 10}};
        QTest::newRow("without stretch each keeps its own")
            << 0.0 << even << 20.0 << false << 420.0 << QList<qreal>{120, 200, 10}
            << QList<QRectF>{{0, 0, 200, 120}, {220, 0, 200, 200}, {0, 220, 200, 10}};
        QTest::newRow("a width that is no number stacks") << 0.0 << even << 20.0 << false << qQNaN() << QList<qreal>{}
                                                          << QList<QRectF>{};
        QTest::newRow("no items") << 0.0 << even << 20.0 << false << 300.0 << QList<qreal>{} << QList<QRectF>{};
    }

    // Each item is measured once, at the width of its column.
    void engColumnsFrames()
    {
        QFETCH(qreal, from);
        QFETCH(QList<qreal>, fractions);
        QFETCH(qreal, spacing);
        QFETCH(bool, stretch);
        QFETCH(qreal, width);
        QFETCH(QList<qreal>, heights);
        QFETCH(QList<QRectF>, expected);
        const EngColumns columns(from, fractions, spacing, stretch);
        QList<qreal> asked;
        QList<EngColumns::HeightAt> items;
        for (const qreal height : heights)
            items.append([&asked, height](qreal at) {
                asked.append(at);
                return height;
            });
        const QList<QRectF> frames = columns.frames(width, items);
        QVERIFY2(near(frames, expected), qPrintable(shown(frames)));
        QList<qreal> widths;
        for (const QRectF &frame : frames)
            widths.append(frame.width());
        QCOMPARE(asked, widths);
    }

    void engColumnsFit_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QSizeF>("expected");
        // Items 600 / width high (300 at width 0), one column under 832.
        QTest::newRow("a width") << 1000.0 << QSizeF(1000, 600.0 / 392);
        QTest::newRow("no width") << qQNaN() << QSizeF(0, 300 + 20 + 300);
        QTest::newRow("an infinite width") << qInf() << QSizeF(0, 300 + 20 + 300);
    }

    void engColumnsFit()
    {
        QFETCH(qreal, width);
        QFETCH(QSizeF, expected);
        const EngColumns columns(832, {3, 2}, 20, false);
        const EngColumns::HeightAt wraps = [](qreal at) { return at > 0 ? 600 / at : 300.0; };
        const QSizeF size = columns.fit(width, {wraps, wraps});
        QCOMPARE(size.width(), expected.width());
        QCOMPARE(size.height(), expected.height());
        QCOMPARE(columns.fit(300, {}), QSizeF(300, 0));
    }

    // Placed on whole points: columns rounded at both edges, the breakpoint movable.
    void engColumnsAsALayout()
    {
        EngColumns columns(832, {3, 2}, 20, false);
        fill(columns, {{100, 50}, {100, 80}});
        QCOMPARE(columns.heightForWidth(832), 80);
        QCOMPARE(placed(columns, QRect(10, 5, 832, 80)), (Rects{{10, 5, 487, 50}, {517, 5, 325, 80}}));
        QCOMPARE(columns.heightForWidth(831), 150);
        columns.setFrom(0);
        QCOMPARE(columns.heightForWidth(500), 80);
        columns.setFrom(qInf());
        QCOMPARE(placed(columns, QRect(0, 0, 2000, 150)), (Rects{{0, 0, 2000, 50}, {0, 70, 2000, 80}}));
    }
};

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
