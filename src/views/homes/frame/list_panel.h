#pragma once

#include "views/layouts/followed_rows.h"
#include "views/project/project_refresh.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace Homes {

class Panel;
struct Context;

//! A home panel whose body is a list at its top, brought up to date by the subclass's
//! refresh() once per event-loop turn after a change it follows, or after schedule().
class ListPanel : public QWidget
{
    Q_OBJECT
public:
    Panel *panel() const { return m_panel; }

protected:
    //! The panel follows the changes \a followed of the project; it takes `action` (may
    //! be null), shown at the header's end.
    ListPanel(const Context &context, const ProjectRefresh::Followed &followed, const QString &title,
              const std::optional<QString> &hint, QWidget *parent, QWidget *action = nullptr);

    void schedule();
    virtual void refresh() = 0;
    QVBoxLayout *list() const { return m_list; }

    //! Where showRows() puts its rows in the list.
    struct RowsPlace
    {
        //! The list position of the first row.
        int from = 0;
        //! A rule stands between two rows.
        bool ruled = false;
    };
    //! Shows \a rows in the list in their order, one widget each: a row shown before,
    //! by \a key and with an equal value, keeps its widget; any other gets the one
    //! \a make gives. \a shown holds the widgets shown, list() holds them alone by default.
    template<typename Row>
    void showRows(const QList<Row> &rows, const std::function<QString(const Row &)> &key,
                  const std::function<QWidget *(const Row &)> &make, RowsPlace place = {})
    {
        showRows(m_rows, rows, key, make, place);
    }
    template<typename Row>
    void showRows(QList<QWidget *> &shown, const QList<Row> &rows, const std::function<QString(const Row &)> &key,
                  const std::function<QWidget *(const Row &)> &make, RowsPlace place = {});
    //! The widgets of type W in the list, in order.
    template<typename W>
    QList<W *> listed() const;

    const Context &m_context;

private:
    struct Keyed
    {
        QString id;
        qsizetype index;
    };
    static constexpr char valueProperty[] = "homeRowValue";
    QWidget *rule() const;
    QList<QWidget *> listWidgets() const;

    Panel *m_panel;
    QVBoxLayout *m_list;
    ProjectRefresh *m_refresh;
    QList<QWidget *> m_rows;
};

template<typename Row>
void ListPanel::showRows(QList<QWidget *> &shown, const QList<Row> &rows,
                         const std::function<QString(const Row &)> &key,
                         const std::function<QWidget *(const Row &)> &make, RowsPlace place)
{
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keyed.append({key(rows[i]), i});
    const auto made = [&](const Keyed &row) {
        QWidget *widget = make(rows[row.index]);
        widget->setProperty(valueProperty, QVariant::fromValue(rows[row.index]));
        return widget;
    };
    // A row whose value changed is shown anew.
    const auto same = [&](QWidget *widget, const Keyed &row) {
        return widget->property(valueProperty).value<Row>() == rows[row.index];
    };
    RowPlace rowPlace{.from = place.from};
    if (place.ruled)
        rowPlace.separator = [this] { return rule(); };
    followRows(*m_list, shown, keyed, made, same, rowPlace);
}

template<typename W>
QList<W *> ListPanel::listed() const
{
    QList<W *> result;
    for (QWidget *widget : listWidgets()) {
        if (auto *typed = qobject_cast<W *>(widget))
            result.append(typed);
    }
    return result;
}

} // namespace Homes
