#pragma once

#include <QWidget>

#include <functional>
#include <optional>

//! An invisible drag splitter between two panes. Every move sets the pane's width from
//! its width when the drag began and the pointer's whole travel, kept in range, so a
//! drag that hit a limit and comes back resumes under the pointer.
class DeskHandle : public QWidget
{
    Q_OBJECT
public:
    //! \a sign +1 for a pane on the handle's leading side, -1 for one on its trailing side.
    DeskHandle(std::function<qreal()> width, std::function<void(qreal)> setWidth, qreal min, qreal max, qreal sign,
               QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<qreal()> m_width;
    std::function<void(qreal)> m_setWidth;
    qreal m_min;
    qreal m_max;
    qreal m_sign;
    std::optional<qreal> m_start;
    qreal m_pressX = 0;
};
