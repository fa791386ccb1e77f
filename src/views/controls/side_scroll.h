#pragma once

#include <QColor>
#include <QScrollArea>

#include <functional>

class QWidget;

//! Scrolls its content sideways, never down: as high as the content (and the scroll
//! bar while one shows), content at the leading edge; it follows the content's size
//! as that changes. While content lies beyond the
//! trailing edge, a fade from clear to `fade` covers the last `fadeWidth` pixels;
//! it lets clicks through.
class SideScroll : public QScrollArea
{
    Q_OBJECT
public:
    //! Takes \a content. Its size for an available width is its size hint unless
    //! setMeasure() says otherwise.
    SideScroll(QWidget *content, const QColor &fade, int fadeWidth, QWidget *parent = nullptr);

    //! How large the content is for an available width (0: not yet known).
    void setMeasure(std::function<QSize(int width)> measure);
    //! Whether content lies beyond the trailing edge.
    bool more() const { return m_more; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    //! The width the content may take changed; sent before the content is sized to it.
    void availableWidthChanged(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QSize measure(int width) const;
    void placeContent();
    void updateFade();

    QWidget *m_fade;
    std::function<QSize(int)> m_measure;
    bool m_more = false;
};
