#pragma once

#include "views/homes/delivery/delivery_panel.h"
#include "views/theme/tokens.h"

#include <QHash>
#include <QWidget>

class Theme;

namespace Homes::Delivery {

//! Stories by status: a bar of the five board statuses in proportion (other statuses
//! left out), and a legend of all five with their counts.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    StatusBar(Theme &theme, const QHash<QString, qint64> &counts, QWidget *parent = nullptr);

    //! The widths of the shown segments, in status order, at a bar `width` wide.
    QList<double> segments(double width) const;
    //! The bar's accessible name: "Ready 2, In progress 0, …".
    QString summary() const;

private:
    class Bar;
    QHash<QString, qint64> m_counts;
};

//! The running sprint's stories by status, and those that need attention: blocked, in
//! review, or changed since they were planned.
class BoardSummary : public Block
{
    Q_OBJECT
public:
    explicit BoardSummary(const Context &context, QWidget *parent = nullptr);

protected:
    QWidget *build() override;
};

//! The next planned sprint set against the usual velocity: its points, its stories and
//! the room left, or an invitation to plan one.
class NextSprint : public Block
{
    Q_OBJECT
public:
    explicit NextSprint(const Context &context, QWidget *parent = nullptr);

protected:
    QWidget *build() override;
};

} // namespace Homes::Delivery
