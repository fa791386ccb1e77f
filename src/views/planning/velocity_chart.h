#pragma once

#include "core/planning/sprint_figures.h"

#include <QWidget>

#include <optional>

struct ScheduleStyle;

//! Committed and delivered points per sprint as overlapping bars from one baseline
//! (the delivered bar over the committed one), with a dashed rule at the average
//! pace and the point scale on the leading side.
class VelocityChart : public QWidget
{
    Q_OBJECT
public:
    explicit VelocityChart(const ScheduleStyle &style, QWidget *parent = nullptr);

    void set(const QList<SprintFigures::ChartItem> &items, const std::optional<double> &average);
    const QList<SprintFigures::ChartItem> &items() const { return m_items; }
    std::optional<double> average() const { return m_average; }

    //! The points the scale runs to and its step, for a highest value.
    static std::pair<qint64, qint64> scale(double highest);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ScheduleStyle &m_style;
    QList<SprintFigures::ChartItem> m_items;
    std::optional<double> m_average;
};
