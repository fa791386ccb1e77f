#pragma once

#include <QWidget>

class QVariantAnimation;
struct SpinnerStyle;

//! Three quarters of a circle turning once every 0.8 s while shown, `size` × `size`.
//! Accessible as "Working".
class Spinner : public QWidget
{
    Q_OBJECT
public:
    Spinner(const SpinnerStyle &style, int size, QWidget *parent = nullptr);

    //! The stroke width: size / 9, at least 1.4.
    qreal strokeWidth() const;
    bool isTurning() const;
    //! The current rotation in degrees.
    qreal angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const SpinnerStyle &m_style;
    QVariantAnimation *m_turn;
    qreal m_angle = 0;
};
