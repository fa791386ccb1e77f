#pragma once

#include "core/planning/sprint_figures.h"

#include <QWidget>

class FieldGrid;
class QBoxLayout;
class QLabel;
class VelocityChart;
struct ScheduleStyle;

//! A labelled figure: the label in capitals, the value, and a hint that wraps.
class StatTile : public QWidget
{
    Q_OBJECT
public:
    explicit StatTile(const ScheduleStyle &style, QWidget *parent = nullptr);

    void set(const SprintFigures::Stat &stat);
    SprintFigures::Stat stat() const;

private:
    QLabel *m_label;
    QLabel *m_value;
    QLabel *m_hint;
};

//! The velocity card of the sprints page: its heading, the chart of committed and
//! delivered points (or a sentence while there is nothing to chart) and, once a
//! sprint has closed, four figures in four columns, or two when narrow.
class VelocityCard : public QWidget
{
    Q_OBJECT
public:
    explicit VelocityCard(const ScheduleStyle &style, QWidget *parent = nullptr);

    void set(const QList<SprintFigures::ChartItem> &items, const Velocity &velocity, bool wide);

    VelocityChart *chart() const { return m_chart; }
    bool isEmptyShown() const;
    //! The figures shown; none before a sprint has closed.
    QList<SprintFigures::Stat> stats() const;
    int statColumns() const { return m_columns; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const ScheduleStyle &m_style;
    QBoxLayout *m_heading;
    QLabel *m_title;
    QLabel *m_subtitle;
    VelocityChart *m_chart;
    QLabel *m_empty;
    QWidget *m_rule;
    QWidget *m_figures;
    FieldGrid *m_grid;
    QList<StatTile *> m_tiles;
    int m_columns = 4;
};
