/*
 * Draws the cards and small indicators of the pulse row. A tile stacks the widgets given to
 * setLines(), and its stored action decides whether clicks, hover, cursor and tab focus have an
 * effect; texts() reads the words back out of the same layout. FittingPill swaps two prebuilt
 * pills as its width changes, and PhaseStrip divides its width among its fills. The tile and the
 * strip look their colours up at each paint, so a change of appearance needs just a repaint.
 */
#include "views/homes/frame/pulse_tile_p.h"

#include "views/stories/forecast_pill.h"
#include "views/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Homes {

using Color::Token;

PulseTile::PulseTile(Theme &theme, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_lines(new QVBoxLayout(this))
{
    m_lines->setContentsMargins(14, 12, 14, 12);
    m_lines->setSpacing(4);
    m_lines->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Old lines go through deleteLater(), so a line whose own signal led here outlives the call. Their
// layout items are freed at once, because takeAt() hands them over, and texts() no longer meets
// the old lines.
void PulseTile::setLines(const QList<QWidget *> &lines)
{
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (QWidget *line : lines)
        m_lines->addWidget(line);
}

void PulseTile::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // The parameter has been moved from, so these checks must read m_action.
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_action ? Qt::TabFocus : Qt::NoFocus);
    update();
}

QStringList PulseTile::texts() const
{
    QStringList result;
    for (int i = 0; i < m_lines->count(); ++i) {
        QWidget *line = m_lines->itemAt(i)->widget();
        if (!line)
            continue;
        QStringList parts;
        // findChildren() leaves out the line itself, hence the separate check for a line that is a
        // label.
        const QList<QLabel *> labels = line->findChildren<QLabel *>();
        if (auto *label = qobject_cast<QLabel *>(line))
            parts.append(label->text());
        for (const QLabel *label : labels) {
            if (!label->text().isEmpty())
                parts.append(label->text());
        }
        // The full pill is constructed first, so findChild() returns it and the whole forecast is
        // read out even while the short pill shows.
        if (auto *pill = qobject_cast<FittingPill *>(line))
            parts.append(pill->findChild<ForecastPill *>()->text());
        if (!parts.isEmpty())
            result.append(parts.join(QLatin1Char(' ')));
    }
    return result;
}

QSize PulseTile::sizeHint() const
{
    const QSize content = m_lines->sizeHint();
    return {qMax(130, content.width()), qMax(92, content.height())};
}

QSize PulseTile::minimumSizeHint() const
{
    // Content 180 wide makes the size hint 180, yet the tile may still shrink to 130; only the
    // height follows the lines.
    return {130, qMax(92, m_lines->minimumSize().height())};
}

void PulseTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[m_action && isHovered() ? Token::lineStrong : Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    // Inset by half the pen's width, so the 1-wide border stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

FittingPill::FittingPill(Theme &theme, const Forecast &forecast, QWidget *parent)
    : QWidget(parent)
    , m_full(new ForecastPill(theme.styles().forecastPill, forecast, this))
    , m_short(new ForecastPill(theme.styles().forecastPill, Forecast{forecast.status}, this))
{
    m_short->hide();
    setContentsMargins(0, 2, 0, 0);
}

QSize FittingPill::sizeHint() const
{
    return m_full->sizeHint() + QSize(0, 2);
}

QSize FittingPill::minimumSizeHint() const
{
    // The short pill's width lets a layout squeeze the full one out. The height is the full pill's
    // in both hints, so the swap does not alter it.
    return {m_short->sizeHint().width(), m_full->sizeHint().height() + 2};
}

void FittingPill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A full pill 120 wide in a room of 100 gives way to the short one; at exactly 120 it stays.
    const bool fits = m_full->sizeHint().width() <= width();
    m_full->setVisible(fits);
    m_short->setVisible(!fits);
    for (QWidget *pill : {m_full, m_short})
        pill->setGeometry(QRect(QPoint(0, 2), pill->sizeHint()));
}

PhaseStrip::PhaseStrip(Theme &theme, QList<Fill> fills, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_fills(std::move(fills))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(0, 4, 0, 0);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize PhaseStrip::sizeHint() const
{
    return {100, 8};
}

void PhaseStrip::paintEvent(QPaintEvent *)
{
    if (m_fills.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Tokens &colors = m_theme.styles().colors;
    const qreal gap = 2;
    // Six fills in a width of 100 leave 100 - 10 = 90, so each is 15 wide; they start 17 apart and
    // the last ends at 100. The early return keeps the divisor above zero.
    const qreal each = (width() - gap * (m_fills.size() - 1)) / m_fills.size();
    for (qsizetype i = 0; i < m_fills.size(); ++i) {
        QColor color = colors[m_fills[i] == Fill::ahead ? Token::active : Token::brandText];
        if (m_fills[i] == Fill::current)
            color = Color::faded(color, 0.5);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(i * (each + gap), 4, each, 4), 2, 2);
    }
}

} // namespace Homes
