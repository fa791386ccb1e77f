#pragma once

#include "views/controls/painted_button.h"

#include <QFont>

//! The look of one choice of a segmented control.
struct SegmentStyle
{
    QFont font;
    int paddingX = 11;
    int height = 28;
    QColor on;       // face of the chosen segment
    QColor off;      // face of the others
    QColor onText;
    QColor offText;
    QColor marked;   // text of a marked segment, chosen or not
    QColor focusRing;
    qreal focusWidth = 2;
};

//! One choice of a segmented control: on the `on` face when chosen; a marked choice
//! (a draft among versions) writes its title in the marked colour.
class SegmentButton : public PaintedButton
{
    Q_OBJECT
public:
    SegmentButton(const SegmentStyle &style, const QString &title, bool on, bool marked, QWidget *parent = nullptr);

    void set(const QString &title, bool on, bool marked);
    bool isOn() const { return m_on; }
    bool isMarked() const { return m_marked; }
    QSize sizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const SegmentStyle &m_style;
    bool m_on;
    bool m_marked;
};
