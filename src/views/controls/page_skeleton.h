#pragma once

#include <QWidget>

struct PageSkeletonStyle;

//! The placeholder of a page whose data has not arrived: a title, a subtitle, four
//! tiles and two cards of pulsing blocks, in a column at most 1080 wide, centred.
class PageSkeleton : public QWidget
{
    Q_OBJECT
public:
    explicit PageSkeleton(const PageSkeletonStyle &style, QWidget *parent = nullptr);

    //! The column holding the placeholders.
    QWidget *column() const { return m_column; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const PageSkeletonStyle &m_style;
    QWidget *m_column;
};
