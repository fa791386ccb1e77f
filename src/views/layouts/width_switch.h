#pragma once

#include <QWidget>

//! Shows one of two widgets by its own width: `wide` from `threshold` on, else `narrow`,
//! each filling it. The other is hidden. Its height is the shown widget's height at that
//! width; its preferred width is the threshold.
class WidthSwitch : public QWidget
{
    Q_OBJECT
public:
    //! Takes both widgets.
    WidthSwitch(QWidget *wide, QWidget *narrow, int threshold, QWidget *parent = nullptr);

    bool showsWide() const { return width() >= m_threshold; }
    QWidget *wide() const { return m_wide; }
    QWidget *narrow() const { return m_narrow; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *pick(int width) const { return width >= m_threshold ? m_wide : m_narrow; }

    QWidget *m_wide;
    QWidget *m_narrow;
    int m_threshold;
};
