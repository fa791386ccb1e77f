#pragma once

#include <QColor>
#include <QWidget>

//! A line across its place, `thickness` high.
struct RuleStyle
{
    QColor color;
    int thickness = 1;
};

//! A line across its place in its style's colour and thickness, separating rows.
class Rule : public QWidget
{
    Q_OBJECT
public:
    //! A rule as wide as the layout gives it.
    explicit Rule(const RuleStyle &style, QWidget *parent = nullptr);

    //! A rule laid over the top edge of `row`, so that consecutive rows are divided and
    //! the first one is not, without changing the row's size or layout. It follows the
    //! row's width, stays above the row's other children, lets clicks through and shows
    //! while `shown`.
    static Rule *over(const RuleStyle &style, QWidget *row, bool shown = true);

    QColor color() const { return m_style.color; }
    void setColor(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    RuleStyle m_style;
};
