#pragma once

#include "views/homes/delivery/delivery_panel.h"

#include <QWidget>

class Theme;

namespace Homes::Delivery {

//! A percent bar with its number: a 6 high progress bar taking the width left, and the
//! percent (unclamped) in a 32 wide column at its end.
class PercentBar : public QWidget
{
    Q_OBJECT
public:
    PercentBar(Theme &theme, int pct, QWidget *parent = nullptr);
};

//! One epic as a row: its key in a column `keyWidth` wide, its title taking the rest,
//! a bar `barWidth` wide and an end column when there is one. Where the title would get less than 120,
//! the bar is left out. Takes the four widgets.
class EpicLine : public QWidget
{
    Q_OBJECT
public:
    EpicLine(QWidget *key, int keyWidth, QWidget *title, QWidget *bar, int barWidth, QWidget *end,
             QWidget *parent = nullptr);

    //! The width from which the bar shows.
    int wideWidth() const;
    bool showsBar() const { return !m_bar->isHidden(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_bar;
    QWidget *m_end;
    int m_keyWidth;
    int m_barWidth;
};

//! "Epics": a summary of the backlog, its stories by status and one row per epic that
//! opens it, built while near the view. With `hideDone` (once something shipped) only
//! the open epics are listed.
class Epics : public Block
{
    Q_OBJECT
public:
    explicit Epics(const Context &context, QWidget *parent = nullptr);
    void setHideDone(bool hideDone);

protected:
    QWidget *build() override;

private:
    //! What one epic's row shows.
    struct ShownEpic
    {
        QString id;
        QString key;
        QString title;
        int pct = 0;
        QString stories; //!< "3/5 stories"
    };
    QWidget *epicRow(const ShownEpic &epic);

    bool m_hideDone = false;
};

} // namespace Homes::Delivery
