/*
 * Draws two pieces of the homes' lists: a tinted pill for a severity word and a clickable row for
 * a story. The pill fixes its size once from its label and font, and looks its colours up at every
 * paint, so a change of appearance needs only a repaint. The row is a button whose content is
 * child widgets in a layout; it paints just the hover highlight itself and hands a click to the
 * navigation with the story's id. Both keep references to what they were given, which has to
 * outlive them.
 */
#include "views/homes/frame/home_rows.h"

#include "core/account/initials.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Homes {

using Color::Token;

namespace {

constexpr int badgePadding = 6;
constexpr int badgeHeight = 19;
constexpr int triangle = 10;

} // namespace

SeverityBadge::SeverityBadge(Theme &theme, const QString &severity, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_severity(severity)
{
    const QString first = People::leading(severity, 1);
    // The rest starts after first.size() units instead of after one, so nothing is lost or doubled
    // if the leading character takes two UTF-16 units. "high" becomes "High"; an empty severity
    // stays empty.
    m_label = first.toUpper() + severity.mid(first.size());
    setFont(theme.area<HomeStyles>().pill);
    // Comes after the label and the font are set, because sizeHint() measures the one in the
    // other.
    setFixedSize(sizeHint());
    setAccessibleName(m_label);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

Token SeverityBadge::tone() const
{
    if (m_severity == QLatin1String("high"))
        return Token::stRed;
    if (m_severity == QLatin1String("medium"))
        return Token::stAmber;
    return Token::muted;
}

QSize SeverityBadge::sizeHint() const
{
    // paintEvent() moves the text by the same triangle + 3, so the two must change together.
    // "high" is 2 * 6 + 13 = 25 wide plus its text, other severities 12 plus theirs.
    const int symbol = m_severity == QLatin1String("high") ? triangle + 3 : 0;
    return {2 * badgePadding + symbol + fontMetrics().horizontalAdvance(m_label), badgeHeight};
}

void SeverityBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const QColor tone = colors[this->tone()];
    // Only the exact word "low" loses the fill and takes the line colour; an unknown severity is
    // muted too, but keeps its tint.
    const bool low = m_severity == QLatin1String("low");
    painter.setPen(QPen(low ? colors[Token::line] : Color::faded(tone, 0.4), 1));
    painter.setBrush(low ? QColor(Qt::transparent) : Color::faded(tone, 0.1));
    // Half a unit inward on each side, the 1-wide outline falls wholly inside the widget and is
    // not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    int x = badgePadding;
    if (m_severity == QLatin1String("high")) {
        Icon::symbol(QStringLiteral("exclamationmark.triangle"), tone, triangle)
            .paint(&painter, QRect(x, (height() - triangle) / 2, triangle, triangle));
        x += triangle + 3;
    }
    painter.setPen(tone);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

StoryLink::StoryLink(const Context &context, const StoryRow &row, bool wrap, QWidget *right, QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
{
    Theme &theme = context.theme;
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(10);
    auto *key = new Text(theme, theme.area<HomeStyles>().key, Token::muted, row.meta.key);
    key->setFixedWidth(52);
    line->addWidget(key);
    m_title = new Text(theme, theme.area<HomeStyles>().body, Token::ink, row.title.isEmpty() ? row.name : row.title);
    if (wrap)
        m_title->setWrapping(2);
    line->addWidget(m_title, 1);
    if (right)
        line->addWidget(right);
    line->addWidget(new OwnerFace(context, row.meta.owner, 20));
    // Narrower than its title on one line, the row cuts or wraps the title rather than
    // widening its column; wrapped, it is as high as the title's lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(row.meta.key + QLatin1Char(' ') + m_title->text());
    // Copied for the click handler, since `row` is a reference that may be gone by the time of a
    // click.
    const QString id = row.id;
    connect(this, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

void StoryLink::paintEvent(QPaintEvent *)
{
    if (!isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_context.theme.styles().colors[Token::hover]);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace Homes
