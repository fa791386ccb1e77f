#pragma once

#include <QWidget>

struct ProgressBarStyle;

//! A capsule track filled from the leading edge to `pct` per cent (clamped to
//! 0…100), as wide as its container gives it and exactly `height` tall. Its
//! accessible name reads the unclamped value ("140%").
class ProgressBar : public QWidget
{
    Q_OBJECT
public:
    ProgressBar(const ProgressBarStyle &style, int pct, int height, QWidget *parent = nullptr);

    int pct() const { return m_pct; }
    void setPct(int pct);
    //! The width of the fill for the current width.
    qreal fillWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ProgressBarStyle &m_style;
    int m_pct;
};
