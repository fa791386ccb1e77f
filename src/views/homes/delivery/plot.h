#pragma once

#include <QFont>
#include <QList>
#include <QRectF>

#include <optional>

class QPainter;
class Tokens;

namespace Homes::Delivery {

//! The plot of a delivery chart: where values of its two scales stand inside a widget,
//! the y axis with its grid and labels at the leading edge, and the x value under the
//! pointer. The x scale is either whole days 0 … count − 1 from edge to edge, or count
//! categories in equal bands, each value at its band's centre. The y scale runs from 0
//! at the plot's bottom to `yMax` at its top.
class Plot
{
public:
    enum class Scale { days, bands };

    //! Leaves room for the y labels of `ticks` at the leading edge and one line of x
    //! labels at the bottom of `bounds`.
    Plot(const QRectF &bounds, Scale scale, qsizetype count, double yMax, const QList<qint64> &ticks);

    QRectF area() const { return m_area; }
    double x(double value) const;
    double y(double value) const;
    //! The x-scale value under the position `px`, not held within the scale.
    double valueAt(double px) const;
    //! A band's width; the whole plot's for a day scale.
    double band() const;

    //! The grid lines and their labels; labels that would overlap the one below are left out.
    void paintYAxis(QPainter &painter, const Tokens &colors) const;
    //! The font of the axis labels.
    static QFont labelFont();
    //! The baseline of the x labels.
    double xLabelBaseline() const;

private:
    Scale m_scale;
    qsizetype m_count;
    double m_yMax;
    QList<qint64> m_ticks;
    QRectF m_area;
};

} // namespace Homes::Delivery
