#pragma once

#include "core/rows/planning_rows.h"
#include "views/theme/tokens.h"

#include <QWidget>

struct ForecastPillStyle;

//! The colours of a forecast status (exact, case-sensitive): the words' tone and the
//! dot's, with the dot's opacity.
struct ForecastColors
{
    Color::Token tone;
    Color::Token dot;
    qreal dotOpacity = 1;

    friend bool operator==(const ForecastColors &, const ForecastColors &) = default;
};
//! A status without colours of its own is muted, its dot at \a otherDotOpacity.
ForecastColors forecastColors(const QString &status, qreal otherDotOpacity = 1);

//! A release forecast as a coloured dot, its status in words and, unless it is done,
//! the day it lands, in an outlined capsule. Always at its full natural size.
class ForecastPill : public QWidget
{
    Q_OBJECT
public:
    ForecastPill(const ForecastPillStyle &style, const Forecast &forecast = {}, QWidget *parent = nullptr);

    const Forecast &forecast() const { return m_forecast; }
    void setForecast(const Forecast &forecast);
    //! The words shown: the label, then the landing day when there is one.
    QString text() const;

    //! How far below its top the words stand on their baseline, for a row that aligns
    //! them with other text.
    int baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ForecastPillStyle &m_style;
    Forecast m_forecast;
};
