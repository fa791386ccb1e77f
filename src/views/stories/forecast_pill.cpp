/*
 * Shows a forecast as a dot and words inside a capsule outline. sizeHint() and paintEvent() step
 * through the same padding, dot, spacing and words, so a change to one needs the same change in
 * the other. setForecast() keeps the accessible name, the size and the picture in step with the
 * forecast.
 */
#include "views/stories/forecast_pill.h"

#include "core/planning/release_figures.h"
#include "views/stories/story_styles.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

using Color::Token;

// Looks the status up in a table built on the first call. Entries without a third value have a
// fully opaque dot, while "no_data" and "empty" stay at 0.5 whatever the caller passes. Anything
// unlisted falls back to muted: "Done" with 0.3 misses "done" and gives a muted dot at 0.3.
ForecastColors forecastColors(const QString &status, qreal otherDotOpacity)
{
    static const QHash<QString, ForecastColors> colors{
        {QStringLiteral("done"), {Token::stGreen, Token::stGreen}},
        {QStringLiteral("on_track"), {Token::stGreen, Token::stGreen}},
        {QStringLiteral("at_risk"), {Token::stAmber, Token::stAmber}},
        {QStringLiteral("behind"), {Token::stRed, Token::stRed}},
        {QStringLiteral("no_target"), {Token::text2, Token::muted}},
        {QStringLiteral("no_data"), {Token::muted, Token::muted, 0.5}},
        {QStringLiteral("empty"), {Token::muted, Token::muted, 0.5}},
        {QStringLiteral("shaping"), {Token::stViolet, Token::stViolet}},
    };
    return colors.value(status, {Token::muted, Token::muted, otherDotOpacity});
}

ForecastPill::ForecastPill(const ForecastPillStyle &style, const Forecast &forecast, QWidget *parent)
    : QWidget(parent), m_style(style), m_forecast(forecast)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void ForecastPill::setForecast(const Forecast &forecast)
{
    if (m_forecast == forecast)
        return;
    m_forecast = forecast;
    setAccessibleName(text());
    // The words may have a new width, so the layout must ask for the size again; the repaint is
    // still needed when only the colour differs.
    updateGeometry();
    update();
}

QString ForecastPill::text() const
{
    const QString landing = ReleaseFigures::landing(m_forecast);
    return landing.isEmpty() ? m_forecast.label() : m_forecast.label() + QLatin1Char(' ') + landing;
}

int ForecastPill::baseline() const
{
    const QFontMetrics metrics(m_style.font);
    // Centres the line of text in the style's height, in whole pixels: height 22 with a font 15
    // high and an ascent of 12 gives 3 + 12 = 15.
    return (m_style.height - metrics.height()) / 2 + metrics.ascent();
}

QSize ForecastPill::sizeHint() const
{
    const QFontMetrics metrics(m_style.font);
    // With padding 10, dot 6, spacing 6 and a label 50 wide this is 20 + 6 + 6 + 50 = 82; a
    // landing day 40 wide adds 46 and makes 128.
    int width = 2 * m_style.paddingX + m_style.dot + m_style.spacing + metrics.horizontalAdvance(m_forecast.label());
    const QString landing = ReleaseFigures::landing(m_forecast);
    if (!landing.isEmpty())
        width += m_style.spacing + metrics.horizontalAdvance(landing);
    return {width, m_style.height};
}

QSize ForecastPill::minimumSizeHint() const
{
    return sizeHint();
}

void ForecastPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ForecastColors colors = forecastColors(m_forecast.status, m_style.otherDotOpacity);
    // A pen straddles its path, so the capsule moves in by half the outline's width to avoid being
    // clipped at the widget's edge.
    const qreal inset = m_style.outlineWidth / 2;
    const QRectF capsule = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_style.outline, m_style.outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    qreal x = m_style.paddingX;
    const qreal middle = QRectF(rect()).center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::faded(m_style.colors[colors.dot], colors.dotOpacity));
    painter.drawEllipse(QRectF(x, middle - m_style.dot / 2.0, m_style.dot, m_style.dot));
    x += m_style.dot + m_style.spacing;

    const QFontMetrics metrics(m_style.font);
    painter.setFont(m_style.font);
    // baseline() assumes the style's height; a widget stretched to 30 from 22 shifts the words
    // down by 4, keeping them level with the dot.
    const int base = baseline() + (height() - m_style.height) / 2;
    // Each call moves x past the word and one spacing, so words must be drawn in reading order.
    const auto word = [&](const QString &text, const QColor &color) {
        painter.setPen(color);
        painter.drawText(QPointF(x, base), text);
        x += metrics.horizontalAdvance(text) + m_style.spacing;
    };
    word(m_forecast.label(), m_style.colors[colors.tone]);
    const QString landing = ReleaseFigures::landing(m_forecast);
    if (!landing.isEmpty())
        word(landing, m_style.landing);
}
