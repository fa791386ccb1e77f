#include "views/homes/qa/qa_buttons.h"

#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QPainter>

using Color::Token;

namespace {

constexpr int verdictPadding = 8;
constexpr int qaButtonHeight = 28;
constexpr int qaSymbolSize = 11;
constexpr int symbolGap = 5;

} // namespace

QAVerdictButton::QAVerdictButton(Theme &theme, const QString &title, bool on, Token color, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_on(on)
    , m_color(color)
{
    setText(title);
    setFont(Fonts::system(11.5));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setCheckable(true);
    setChecked(on);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

Token QAVerdictButton::tone() const
{
    if (m_on)
        return m_color;
    return isHovered() ? Token::ink : Token::muted;
}

QSize QAVerdictButton::sizeHint() const
{
    return {2 * verdictPadding + fontMetrics().horizontalAdvance(text()), 23};
}

void QAVerdictButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Tokens &colors = m_theme.styles().colors;
    if (m_on)
        painter.fillRect(rect(), Color::faded(colors[m_color], 0.15));
    painter.setPen(colors[tone()]);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QAButton::QAButton(Theme &theme, const QString &title, const QString &icon, Kind kind, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_icon(icon)
    , m_kind(kind)
{
    setText(title);
    setFont(kind == Kind::primary ? Fonts::system(13, QFont::DemiBold) : Fonts::system(12.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

std::optional<Token> QAButton::fill() const
{
    if (m_kind == Kind::primary)
        return std::nullopt;
    if (isHovered())
        return Token::hover;
    return m_kind == Kind::outline ? std::optional(Token::bg) : std::nullopt;
}

QSize QAButton::sizeHint() const
{
    const int padding = m_kind == Kind::primary ? 12 : 10;
    const int icon = m_icon.isEmpty() ? 0 : qaSymbolSize + symbolGap;
    return {2 * padding + icon + fontMetrics().horizontalAdvance(text()), qaButtonHeight};
}

QSize QAButton::minimumSizeHint() const
{
    return sizeHint();
}

FocusRing QAButton::focusRing() const
{
    return {m_theme.styles().colors[Token::brand], 2, 7};
}

void QAButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    Token label = Token::ink;
    if (m_kind == Kind::primary) {
        if (!isEnabled())
            painter.setOpacity(0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? Color::faded(colors[Token::brand], 0.8) : colors[Token::brand]);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
        label = Token::onBrand;
    } else {
        painter.setPen(m_kind == Kind::outline ? QPen(colors[Token::lineStrong], 1) : QPen(Qt::NoPen));
        const std::optional<Token> fill = this->fill();
        painter.setBrush(fill ? colors[*fill] : QColor(Qt::transparent));
        painter.drawRoundedRect(box, 7, 7);
    }
    const int padding = m_kind == Kind::primary ? 12 : 10;
    int x = padding;
    if (!m_icon.isEmpty()) {
        Icon::symbol(m_icon, colors[label], qaSymbolSize).paint(&painter, QRect(x, (height() - qaSymbolSize) / 2, qaSymbolSize, qaSymbolSize));
        x += qaSymbolSize + symbolGap;
    }
    painter.setPen(colors[label]);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
