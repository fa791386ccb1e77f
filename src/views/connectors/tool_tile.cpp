/*
 * Paints a brand's SVG mark, found by name in the compiled-in resources, on a white rounded
 * square, looking the mark up again at each paint so that the widget stores only the brand.
 */
#include "views/connectors/tool_tile.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

// Stands outside the anonymous namespace because Q_INIT_RESOURCE declares an external function and
// must not be expanded inside a namespace.
static void initBrandResource()
{
    Q_INIT_RESOURCE(brands);
}

namespace {

QString markPath(const QString &brand)
{
    static const bool initialised = (initBrandResource(), true);
    Q_UNUSED(initialised);
    return QStringLiteral(":/brands/%1.svg").arg(brand);
}

} // namespace

ToolTile::ToolTile(const QString &brand, int size, QWidget *parent)
    : QWidget(parent)
    , m_brand(brand)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool ToolTile::hasMark() const
{
    return QFile::exists(markPath(m_brand));
}

void ToolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = width();
    const qreal radius = side * 0.25;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);

    QSvgRenderer mark(markPath(m_brand));
    if (mark.isValid()) {
        // Fitted with its proportions into the middle square, touching it on its longer side.
        const qreal area = side * 0.56;
        QSizeF size = mark.defaultSize();
        // A 100 × 50 mark on a tile of 50 gets an area of 28, becomes 28 × 14 and is placed at
        // (11, 18).
        size.scale(area, area, Qt::KeepAspectRatio);
        mark.render(&painter, QRectF((side - size.width()) / 2, (side - size.height()) / 2, size.width(), size.height()));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 26), 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), radius - 0.5, radius - 0.5);
}
