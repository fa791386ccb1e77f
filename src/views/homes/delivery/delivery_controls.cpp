#include "views/homes/delivery/delivery_controls.h"

#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

DeliveryRowButton::DeliveryRowButton(QWidget *label, QWidget *parent)
    : PaintedButton(parent)
    , m_label(label)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // The label's texts let every click through to the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
}

void DeliveryRowButton::paintEvent(QPaintEvent *)
{
    // The label paints the whole row.
}

DeliveryIconLabel::DeliveryIconLabel(Theme &theme, const QString &symbol, const QString &title, int spacing,
                                     int icon, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_symbol(symbol)
    , m_title(title)
    , m_spacing(spacing)
    , m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void DeliveryIconLabel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void DeliveryIconLabel::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void DeliveryIconLabel::setToken(Color::Token token)
{
    m_token = token;
    update();
}

QSize DeliveryIconLabel::sizeHint() const
{
    return {m_icon + m_spacing + fontMetrics().horizontalAdvance(m_title), qMax(m_icon, fontMetrics().height())};
}

QSize DeliveryIconLabel::minimumSizeHint() const
{
    return sizeHint();
}

void DeliveryIconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_theme.styles().colors[m_token];
    Icon::symbol(m_symbol, color, m_icon).paint(&painter, QRect(0, (height() - m_icon) / 2, m_icon, m_icon));
    painter.setPen(color);
    const int x = m_icon + m_spacing;
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

DeliveryDivider::DeliveryDivider(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void DeliveryDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_theme.styles().colors[Color::Token::line]);
}
