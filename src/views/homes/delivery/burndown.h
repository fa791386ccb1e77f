#pragma once

#include "core/homes/delivery_sprint.h"
#include "views/homes/delivery/delivery_panel.h"
#include "views/theme/tokens.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class Theme;

namespace Homes::Delivery {

class Plot;

//! The running sprint's points left at the end of each past day and now, against the
//! ideal line from its points down to nothing on its last day. The day under the
//! pointer shows a card with both figures.
class BurndownChart : public QWidget
{
    Q_OBJECT
public:
    BurndownChart(Theme &theme, const Homes::Burndown &chart, const QStringList &days, QWidget *parent = nullptr);

    std::optional<qint64> hover() const { return m_hover; }
    //! The hover card's rows, each as its texts joined by " ": none without a hovered day.
    QStringList card() const;
    //! "<points> left" beside today's point.
    QString todayLabel() const;
    Plot plot() const;
    QSize sizeHint() const override { return {320, 188}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct CardRow
    {
        QString label;
        QString value;
        std::optional<Color::Token> swatch;
    };
    QList<CardRow> cardRows() const;
    QString dayLabel(qint64 day) const;
    void paintCard(QPainter &painter, const Plot &area) const;

    Theme &m_theme;
    Homes::Burndown m_chart;
    QStringList m_days;
    std::optional<qint64> m_hover;
};

//! The running sprint's burndown with its legend; nothing while no sprint runs or the
//! sprint has fewer than two days.
class BurndownPanel : public Block
{
    Q_OBJECT
public:
    explicit BurndownPanel(const Context &context, QWidget *parent = nullptr);
    //! Null while nothing is drawn.
    BurndownChart *chart() const;

protected:
    QWidget *build() override;
};

} // namespace Homes::Delivery
