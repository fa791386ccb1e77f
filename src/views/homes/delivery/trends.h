#pragma once

#include "core/homes/delivery_sprint.h"
#include "views/homes/delivery/delivery_panel.h"
#include "views/theme/tokens.h"

#include <QWidget>

#include <optional>

class QPainter;
class Theme;

namespace Homes::Delivery {

class Plot;

//! The dashed swatch of an average or ideal line: 16 wide from `start`, 2 thick, dashes 3 on 3 off.
struct DashSwatch
{
    static void paint(QPainter &painter, const QPointF &start, const QColor &color);
};

//! A chart point: a dot of `color` ringed in the panel colour, `size` across.
struct ChartDot
{
    static void paint(QPainter &painter, const QPointF &centre, const QColor &color, const Tokens &colors, qreal size);
};

//! The running sprint's striped fill: diagonal stripes 6 apart on the panel colour.
struct SprintHatch
{
    static void paint(QPainter &painter, const QRectF &rect, const Tokens &colors);
};

//! One entry of a chart's legend: a swatch and its text, 6 apart, 12 px `text2`.
class LegendEntry : public QWidget
{
    Q_OBJECT
public:
    enum class Swatch { filled, outlined, dash, capsule };
    LegendEntry(Theme &theme, Swatch swatch, Color::Token token, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double swatchWidth() const;

    Theme &m_theme;
    Swatch m_swatch;
    Color::Token m_token;
    QString m_text;
};

//! Completed points of the recent closed sprints standing in outlines as tall as their
//! committed points, the running sprint striped, and the average as a dashed rule. The
//! bar under the pointer lights its label and shows its figures at the top right.
class VelocityChart : public QWidget
{
    Q_OBJECT
public:
    VelocityChart(Theme &theme, const QList<Homes::VelocityItem> &items, std::optional<double> average,
                  QWidget *parent = nullptr);

    std::optional<qsizetype> hover() const { return m_hover; }
    //! The figures of the bar under the pointer; empty without one.
    QString tooltip() const;
    double barWidth() const;
    Plot plot() const;

    QSize sizeHint() const override { return {320, 176}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF barRect(qsizetype index, qint64 points) const;

    Theme &m_theme;
    QList<Homes::VelocityItem> m_items;
    std::optional<double> m_average;
    Homes::VelocityScale m_scale;
    std::optional<qsizetype> m_hover;
};

//! The "Velocity" panel: shown once a closed sprint has a completed figure.
class TrendsPanel : public Block
{
    Q_OBJECT
public:
    explicit TrendsPanel(const Context &context, QWidget *parent = nullptr);

protected:
    QWidget *build() override;
};

} // namespace Homes::Delivery
