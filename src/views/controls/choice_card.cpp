/*
 * Builds one button from an icon and two labels and paints the card behind them. Clicks do not
 * change the choice here; setOn() does, and it restyles the parts through applyStyle(), which also
 * runs at construction and on a palette change. paintEvent() reads the same flag for the fill and
 * border. All sizes come from the inner layout, so the wrapped detail decides the height.
 */
#include "views/controls/choice_card.h"

#include "views/controls/label_p.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/tokens.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

using Color::Token;

namespace {

constexpr int cardPadding = 12;
constexpr int cardSymbolSize = 14;
constexpr qreal cardRadius = 10;

} // namespace

ChoiceCard::ChoiceCard(const Tokens &colors, const QString &symbol, const QString &title, const QString &detail, QWidget *parent)
    : PaintedButton(parent)
    , m_colors(colors)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_title(plainLabel(title, this))
    , m_detail(plainLabel(detail, this))
{
    // paintEvent() does not draw this text, the title label shows it; it gives the button a name
    // for accessibility tools.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_detail->setWordWrap(true);
    // The labels lie over the button and would otherwise be what the mouse hits.
    for (QWidget *part : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_detail)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    row->setSpacing(10);
    m_icon->setFixedWidth(16);
    m_icon->setContentsMargins(0, 1, 0, 0);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // Takes the spare height when the card is stretched beside a taller one, keeping title and
    // detail together at the top.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    applyStyle();
}

void ChoiceCard::setOn(bool on)
{
    // Comes before the early return, so the base class is told the state even when it equals m_on,
    // as in a first setOn(false).
    setHeldState(on);
    if (m_on == on)
        return;
    m_on = on;
    applyStyle();
}

QString ChoiceCard::title() const
{
    return m_title->text();
}

QString ChoiceCard::detail() const
{
    return m_detail->text();
}

bool ChoiceCard::hasHeightForWidth() const
{
    return true;
}

int ChoiceCard::heightForWidth(int width) const
{
    // The total includes the layout's margins; a narrower card wraps the detail into more lines
    // and gets taller.
    return layout()->totalHeightForWidth(width);
}

QSize ChoiceCard::sizeHint() const
{
    return layout()->totalSizeHint();
}

void ChoiceCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    PaintedButton::changeEvent(event);
}

void ChoiceCard::applyStyle()
{
    // The colour is baked into the pixmap, so it has to be made anew whenever the choice or the
    // palette changes.
    m_icon->setPixmap(Icon::symbol(m_symbol, m_colors[m_on ? Token::brandText : Token::muted], cardSymbolSize).pixmap(cardSymbolSize, cardSymbolSize));
    dressLabel(m_title, Fonts::system(13.5, QFont::Medium), m_colors[Token::ink]);
    dressLabel(m_detail, Fonts::system(12.5), m_colors[Token::muted]);
    update();
}

FocusRing ChoiceCard::focusRing() const
{
    return {m_colors[Token::brandText], 2, cardRadius};
}

void ChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 pixel border fills the outermost pixels exactly instead of being cut
    // at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cardRadius, cardRadius);
    if (m_on)
        painter.fillPath(shape, m_colors[Token::brandSoft]);
    painter.setPen(QPen(m_colors[m_on ? Token::brandText : Token::lineStrong], 1));
    painter.drawPath(shape);
}
