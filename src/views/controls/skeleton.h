#pragma once

#include <QWidget>

class SkeletonPulse;
struct SkeletonStyle;

//! A placeholder block pulsing between full and 55 % opacity while shown. With a
//! width it keeps it; with none (0) it stretches across the width it is given.
//! Accessible as "Loading".
class Skeleton : public QWidget
{
    Q_OBJECT
public:
    Skeleton(const SkeletonStyle &style, int width, int height, qreal radius, QWidget *parent = nullptr);

    qreal opacity() const;
    bool isPulsing() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const SkeletonStyle &m_style;
    qreal m_radius;
    SkeletonPulse *m_pulse;
};
