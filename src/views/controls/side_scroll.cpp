/*
 * Scrolls a content widget sideways and shows a fade at the right edge while more lies beyond it.
 * The content's size comes from the measure function, or from its size hint when none is set.
 * Resizes, layout requests and a new measure lead to placeContent(), which sizes the content and
 * then updates the fade; scroll bar changes update the fade alone.
 */
#include "views/controls/side_scroll.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

namespace {

//! The gradient at the trailing edge.
class Fade : public QWidget
{
public:
    Fade(const QColor &color, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
    {
        // The fade lies over the content, so clicks must pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        QColor clear = m_color;
        clear.setAlpha(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, m_color);
        painter.fillRect(rect(), gradient);
    }

private:
    QColor m_color;
};

} // namespace

SideScroll::SideScroll(QWidget *content, const QColor &fade, int fadeWidth, QWidget *parent)
    : QScrollArea(parent)
    , m_fade(new Fade(fade, this))
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // placeContent() sets the content's size, so the scroll area must not stretch it to the
    // viewport.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // The scroll area turns the content's fill on; the surface behind shows through.
    content->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), since the height depends on whether the scroll bar is
    // needed.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_fade->resize(fadeWidth, 0);
    m_fade->hide();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SideScroll::updateFade);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SideScroll::updateFade);
}

void SideScroll::setMeasure(std::function<QSize(int)> measure)
{
    m_measure = std::move(measure);
    updateGeometry();
    placeContent();
}

QSize SideScroll::measure(int width) const
{
    return m_measure ? m_measure(width) : widget()->sizeHint();
}

int SideScroll::heightForWidth(int width) const
{
    const QSize content = measure(width);
    // Content of 500 by 40 in a width of 400 gets the bar's height added, 52 for a bar of 12; in a
    // width of 500 it stays 40.
    const int bar = content.width() > width ? horizontalScrollBar()->sizeHint().height() : 0;
    return content.height() + bar;
}

QSize SideScroll::sizeHint() const
{
    // A measure function is also called with a width of 0, here and for the minimum size, and must
    // cope with it.
    return measure(0);
}

QSize SideScroll::minimumSizeHint() const
{
    // A minimum width of 0 lets the area become narrower than its content, which then scrolls.
    return {0, measure(0).height()};
}

void SideScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeContent();
}

bool SideScroll::viewportEvent(QEvent *event)
{
    // The content's size hint changed: take its new height and give it its new size.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QScrollArea::viewportEvent(event);
}

void SideScroll::placeContent()
{
    const int width = viewport()->width();
    // Emitted before measuring, so that directly connected slots can adapt the content to the
    // width first.
    Q_EMIT availableWidthChanged(width);
    widget()->resize(measure(width));
    updateFade();
}

void SideScroll::updateFade()
{
    // Content of 500 scrolled by 60 in a viewport of 400 leaves 40 beyond the edge; scrolled by
    // 100 it leaves 0 and the fade hides. A single pixel does not count.
    const int beyond = widget()->width() - horizontalScrollBar()->value() - viewport()->width();
    m_more = beyond > 1;
    // QRect::right() is the last pixel inside, hence the 1 added to reach the edge.
    m_fade->setGeometry(viewport()->geometry().right() + 1 - m_fade->width(), viewport()->y(), m_fade->width(),
                        viewport()->height());
    m_fade->setVisible(m_more);
    m_fade->raise();
}
