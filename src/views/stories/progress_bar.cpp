#include "views/stories/progress_bar.h"

#include "views/stories/story_styles.h"

#include <QPainter>

ProgressBar::ProgressBar(const ProgressBarStyle &style, int pct, int height, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_pct(pct)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("%1%").arg(m_pct));
}

void ProgressBar::setPct(int pct)
{
    if (m_pct == pct)
        return;
    m_pct = pct;
    setAccessibleName(QStringLiteral("%1%").arg(m_pct));
    update();
}

qreal ProgressBar::fillWidth() const
{
    return width() * qBound(0, m_pct, 100) / 100.0;
}

QSize ProgressBar::sizeHint() const
{
    return {100, height()};
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(m_style.track);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal fill = fillWidth();
    if (fill <= 0)
        return;
    painter.setBrush(m_style.fill);
    painter.drawRoundedRect(QRectF(0, 0, fill, height()), radius, radius);
}
