#include "views/connectors/tight_label.h"

#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>

TightLabel::TightLabel(const QString &symbol, const QString &title, const QFont &font, const QColor &titleColor,
                       const QColor &iconColor, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_iconColor(iconColor)
    , m_title(new ElidingLabel(title, this))
{
    // As wide as the symbol and title need: the space around it belongs to its neighbours.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!symbol.isEmpty()) {
        // The symbol at 9.5 points, drawn with a heavier stroke than the text beside it.
        auto *icon = new QLabel(this);
        icon->setPixmap(Icon::symbol(symbol, iconColor, 10).pixmap(10, 10));
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    }
    dressLabel(m_title, font, titleColor);
    // A long title is cut with "…" rather than widening the row.
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
}

QString TightLabel::title() const
{
    return m_title->text();
}
