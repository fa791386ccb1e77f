#pragma once

#include "views/layouts/item_layout.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <type_traits>

//! Where followRows() puts the widgets of the rows, and what stands between them.
struct RowPlace
{
    //! The layout position of the first row's widget.
    int from = 0;
    //! Given to new and moved widgets of a box layout.
    Qt::Alignment alignment = {};
    //! When set, makes what stands between two rows (a rule, say).
    std::function<QWidget *()> separator = {};
};

namespace FollowedRows {

//! The property that holds a row's id on a widget without id(), and the one that marks
//! a separator.
inline constexpr char idProperty[] = "followedRowId";
inline constexpr char separatorProperty[] = "followedRowSeparator";

template<typename Row>
QString rowId(const Row &row)
{
    if constexpr (requires { row.id(); })
        return row.id();
    else
        return row.id;
}

template<typename Widget>
QString widgetId(const Widget *widget)
{
    if constexpr (requires { widget->id(); })
        return widget->id();
    else
        return widget->property(idProperty).toString();
}

inline void insert(QBoxLayout &layout, int index, QWidget *widget, Qt::Alignment alignment)
{
    layout.insertWidget(index, widget, 0, alignment);
}

inline void insert(ItemLayout &layout, int index, QWidget *widget, Qt::Alignment)
{
    layout.insertWidget(index, widget);
}

inline bool isSeparator(const QLayoutItem *item)
{
    return item && item->widget() && item->widget()->property(separatorProperty).toBool();
}

//! Takes \a widget out of \a layout and deletes it once control returns to the loop,
//! since it may be the sender of what led here.
inline void retire(QLayout &layout, QWidget *widget)
{
    layout.removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

} // namespace FollowedRows

//! Makes \a widgets, which stand in \a layout (a box layout or an ItemLayout) from
//! position `place.from` on, show \a rows in their order. The widget of a row whose id it
//! showed before stays and takes the row by \a update, unless \a update refuses (returns
//! false); a new id, or a refused row, gets the widget \a make gives. Rows may share an
//! id: each takes the next widget shown with it. The widgets of ids gone go once control
//! returns to the loop, since one of them may be the sender. A widget tells its row's id
//! by `id()`, or else by the property followRows() gives it.
template<typename Layout, typename Widget, typename Row, typename Make, typename Update>
    requires std::is_invocable_r_v<bool, Update, Widget *, const Row &>
void followRows(Layout &layout, QList<Widget *> &widgets, const QList<Row> &rows, Make make, Update update,
                const RowPlace &place = {})
{
    using namespace FollowedRows;
    QHash<QString, QList<Widget *>> kept;
    kept.reserve(widgets.size());
    for (Widget *widget : std::as_const(widgets))
        kept[widgetId(widget)].append(widget);
    QList<Widget *> shown;
    shown.reserve(rows.size());
    int at = place.from;
    for (const Row &row : rows) {
        const QString id = rowId(row);
        Widget *widget = nullptr;
        if (const auto held = kept.find(id); held != kept.end() && !held->isEmpty())
            widget = held->takeFirst();
        if (widget && !update(widget, row)) {
            retire(layout, widget);
            widget = nullptr;
        }
        if (!widget) {
            widget = make(row);
            if constexpr (!requires { widget->id(); })
                widget->setProperty(idProperty, id);
        }
        if (place.separator && !shown.isEmpty()) {
            if (!isSeparator(layout.itemAt(at))) {
                QWidget *separator = place.separator();
                separator->setProperty(separatorProperty, true);
                insert(layout, at, separator, place.alignment);
            }
            ++at;
        }
        const QLayoutItem *item = layout.itemAt(at);
        if (!item || item->widget() != widget) {
            layout.removeWidget(widget);
            insert(layout, at, widget, place.alignment);
        }
        ++at;
        shown.append(widget);
    }
    for (const QList<Widget *> &gone : std::as_const(kept)) {
        for (Widget *widget : gone)
            retire(layout, widget);
    }
    // What stood between rows gone stands last now.
    while (isSeparator(layout.itemAt(at))) {
        QLayoutItem *item = layout.takeAt(at);
        delete item->widget();
        delete item;
    }
    widgets = std::move(shown);
}

//! followRows() whose update is the widget's `set(row)`, never refused.
template<typename Layout, typename Widget, typename Row, typename Make>
void followRows(Layout &layout, QList<Widget *> &widgets, const QList<Row> &rows, Make make, const RowPlace &place = {})
{
    followRows(layout, widgets, rows, make, [](Widget *widget, const Row &row) {
        widget->set(row);
        return true;
    }, place);
}
