/*
 * Draws and drives two desktop buttons: one that lays out child widgets over an optional
 * highlight, and a tab painted by hand. The tab's look follows from its on, pinned and dot flags
 * together with hovering; the setters store this state and schedule a repaint. slot() decides from
 * it which mark stands at the trailing end, and both painting and mouse handling ask it, so a
 * press counts as one on the cross only while the cross is the current mark.
 */
#include "desktop/desk_controls.h"

#include "desktop/desk_styles.h"
#include "desktop/desk_paint_p.h"
#include "views/controls/plain_text.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

using Color::Token;

namespace {

//! Grapheme boundaries of \a text, the start and end included.
QList<qsizetype> graphemes(const QString &text)
{
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder gives -1 once no boundary is left. An empty text leaves just the 0, which
    // shortened() counts as zero graphemes.
    while (finder.toNextBoundary() > 0)
        bounds.append(finder.position());
    if (bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

} // namespace

FocusRing deskFocusRing(const DeskStyles &styles, qreal radius)
{
    const DeskButtonStyle &s = styles.button;
    // The radius shrinks by half the line width, so a radius of 6 with a width of 2 gives 5, and
    // it never drops below 0.
    return {s.focusRing, s.focusWidth, std::max<qreal>(radius - s.focusWidth / 2, 0)};
}

DeskLayoutButton::DeskLayoutButton(const DeskStyles &styles, std::optional<Token> hover, QWidget *parent)
    : LayoutButton(parent), m_styles(styles), m_hoverToken(hover), m_row(new QHBoxLayout(this))
{
    setCursor(Qt::ArrowCursor);
    m_row->setContentsMargins(0, 0, 0, 0);
}

void DeskLayoutButton::addSymbol(const QString &name, const QColor &color, int size)
{
    auto *label = new QLabel(this);
    label->setPixmap(Icon::symbol(name, color, size).pixmap(size));
    // The click must reach the button, not the label lying on top of it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(label, 0, Qt::AlignCenter);
}

FocusRing DeskLayoutButton::focusRing() const
{
    return deskFocusRing(m_styles, m_styles.top.chatRadius);
}

void DeskLayoutButton::paintEvent(QPaintEvent *)
{
    if (!m_hoverToken || !isHighlighted())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DeskPaint::rounded(rect(), m_styles.top.chatRadius), m_styles.colors[*m_hoverToken]);
}

DeskTab::DeskTab(const DeskTabStyle &style, const QString &title, const QString &symbol, QWidget *parent)
    : PaintedButton(parent), m_style(style), m_title(title), m_symbol(symbol)
{
    setCursor(Qt::ArrowCursor);
    // The strip's tabs take focus from the keyboard only, one stop for the whole strip.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(plainToolTip(m_title));
    setAccessibleName(m_title);
}

FocusRing DeskTab::focusRing() const
{
    return {m_style.focusRing, m_style.focusWidth, 0};
}

void DeskTab::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void DeskTab::setDot(bool dot)
{
    if (m_dot == dot)
        return;
    m_dot = dot;
    update();
}

void DeskTab::setPinned(bool pinned)
{
    m_pinned = pinned;
    update();
}

void DeskTab::setTitle(const QString &title, const QString &symbol)
{
    if (m_title == title && m_symbol == symbol)
        return;
    m_title = title;
    m_symbol = symbol;
    setToolTip(plainToolTip(m_title));
    setAccessibleName(m_title);
    // The width hint depends on the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// The order is the priority: a pin hides everything else, and the close cross replaces the dot on
// a tab that is on or hovered.
DeskTab::Slot DeskTab::slot() const
{
    if (m_pinned)
        return Slot::pin;
    if (m_on || isHovered())
        return Slot::close;
    if (m_dot)
        return Slot::dot;
    return Slot::empty;
}

// Counts and cuts by grapheme, so an emoji or accented letter is not split. With longest 10 and
// keep 4, a title of 12 graphemes keeps those between bounds 0 to 4 and 8 to 12 around the
// ellipsis. keep must not exceed longest, or the kept ends could lie outside the bounds.
QString DeskTab::shortened(const QString &title, int longest, int keep)
{
    const QList<qsizetype> bounds = graphemes(title);
    const qsizetype count = bounds.size() - 1;
    if (count <= longest)
        return title;
    return title.left(bounds.at(keep)) + QChar(0x2026) + title.mid(bounds.at(count - keep));
}

QSize DeskTab::sizeHint() const
{
    const DeskTabStyle &s = m_style;
    const QFontMetrics metrics(s.title);
    const int text = metrics.horizontalAdvance(shortened(m_title, s.maxTitle, s.keepEnds));
    return {s.paddingX + s.symbolSize + s.spacing + text + s.spacing + s.slot + s.paddingX, s.height};
}

QRect DeskTab::slotRect() const
{
    const DeskTabStyle &s = m_style;
    return {width() - s.paddingX - s.slot, (height() - s.slot) / 2, s.slot, s.slot};
}

void DeskTab::paintEvent(QPaintEvent *)
{
    const DeskTabStyle &s = m_style;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    if (m_on)
        painter.fillRect(rect(), s.fill);
    else if (isHovered())
        painter.fillRect(rect(), s.hover);
    if (m_on)
        painter.fillRect(QRect(0, 0, width(), s.activeBar), s.bar);
    painter.fillRect(QRect(width() - s.edgeWidth, 0, s.edgeWidth, height()), s.edge);

    int x = s.paddingX;
    DeskPaint::symbol(painter, m_symbol, m_on ? s.symbolOn : s.symbol, s.symbolSize, QRect(x, 0, s.symbolSize, height()));
    x += s.symbolSize + s.spacing;

    // The dot also colours the title of a tab that is on, where slot() never yields the dot
    // itself.
    painter.setPen(!m_on ? s.text : m_dot ? s.textDraft : s.textOn);
    painter.setFont(s.title);
    const QRect textRect(x, 0, slotRect().left() - s.spacing - x, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     shortened(m_title, s.maxTitle, s.keepEnds));

    const QRect slot = slotRect();
    // The local rectangle hides the method of the same name, hence this->.
    switch (this->slot()) {
    case Slot::pin:
        DeskPaint::symbol(painter, QStringLiteral("pin"), s.mark, s.pinSize, slot);
        break;
    case Slot::close:
        DeskPaint::symbol(painter, QStringLiteral("xmark"), s.mark, s.closeSize, slot);
        break;
    case Slot::dot: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.dotColor);
        const QPointF centre = QRectF(slot).center();
        painter.drawEllipse(centre, s.dot / 2.0, s.dot / 2.0);
        break;
    }
    case Slot::empty:
        break;
    }
}

void DeskTab::mousePressEvent(QMouseEvent *event)
{
    // Remembered until the release, so the pair is handled as one: the base class sees neither
    // event of a press on the cross.
    m_pressOnClose = slot() == Slot::close && slotRect().contains(event->position().toPoint());
    if (m_pressOnClose) {
        event->accept();
        return;
    }
    PaintedButton::mousePressEvent(event);
}

void DeskTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressOnClose) {
        m_pressOnClose = false;
        event->accept();
        // Releasing outside the slot cancels the close.
        if (slotRect().contains(event->position().toPoint()))
            Q_EMIT closeRequested();
        return;
    }
    PaintedButton::mouseReleaseEvent(event);
}
