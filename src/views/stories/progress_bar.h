#pragma once

#include <QWidget>

class QVariantAnimation;
struct ProgressBarStyle;

//! A capsule track filled from the leading edge to `pct` per cent (clamped to
//! 0…100), as wide as its container gives it and exactly `height` tall. Its
//! accessible name reads the unclamped value ("140%") unless words beside it tell it.
class ProgressBar : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the bar.
    ProgressBar(const ProgressBarStyle &style, int pct, int height, QWidget *parent = nullptr);

    int pct() const { return m_pct; }
    void setPct(int pct);
    //! The width of the fill drawn now, for the current width.
    qreal fillWidth() const;

    //! From now on a new value eases in from the one shown over \a ms; 0: at once.
    void setEasing(int ms);
    //! Whether the value is the bar's accessible name; off where words beside it tell it.
    void setSpoken(bool spoken);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void name();

    const ProgressBarStyle &m_style;
    int m_pct;
    qreal m_shown;            // the per cent drawn, on its way to m_pct while easing
    bool m_spoken = true;
    QVariantAnimation *m_ease = nullptr;
};
