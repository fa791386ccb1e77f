#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

//! The id of \a row, whether a field or a function tells it.
template<typename Row>
QString rowId(const Row &row)
{
    if constexpr (requires { row.id(); })
        return row.id();
    else
        return row.id;
}

//! Makes \a widgets, which stand in \a layout from its first item on, show \a rows in
//! their order: the widget of a row whose id it showed before stays and takes the row
//! in place (`set`), a new id gets the widget \a make gives, and the widgets of ids gone
//! go once control returns to the loop, since one of them may be the sender.
//! A widget tells the id of its row by `id()`; new and moved widgets take \a alignment.
template<typename Widget, typename Row, typename Make>
void followRows(QBoxLayout &layout, QList<Widget *> &widgets, const QList<Row> &rows, Make make,
                Qt::Alignment alignment = {})
{
    QHash<QString, Widget *> kept;
    kept.reserve(widgets.size());
    for (Widget *widget : std::as_const(widgets))
        kept.insert(widget->id(), widget);
    QList<Widget *> shown;
    shown.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Widget *widget = kept.take(rowId(rows[i]));
        if (widget)
            widget->set(rows[i]);
        else
            widget = make(rows[i]);
        const QLayoutItem *item = layout.itemAt(int(i));
        if (!item || item->widget() != widget) {
            layout.removeWidget(widget);
            layout.insertWidget(int(i), widget, 0, alignment);
        }
        shown.append(widget);
    }
    for (Widget *gone : std::as_const(kept)) {
        layout.removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    widgets = std::move(shown);
}
