#pragma once

#include <QWidget>

class QPainter;
class Theme;

//! The hairline laid over the top edge of a list row, so that consecutive rows are
//! divided and the first one is not: 1 point of `line` across the row's full width,
//! drawn over the row without changing its size or layout. It follows the row's
//! width, stays above the row's other children and lets clicks through.
class EngRule : public QWidget
{
    Q_OBJECT
public:
    //! Lays a rule over `row`; it shows while `on`.
    EngRule(Theme &theme, QWidget *row, bool on = true);

    void setOn(bool on) { setVisible(on); }
    bool isOn() const { return !isHidden(); }

    //! Paints the rule over the top edge of `row`, for rows a delegate draws.
    static void paint(QPainter &painter, const QRect &row, const Theme &theme);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};
