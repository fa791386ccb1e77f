/*
 * Lays out and paints a button whose content is a leading icon or spinner, a label and a trailing
 * icon. leadingWidth() and contentWidth() measure those parts, and sizeHint(), the spinner's place
 * and paintEvent() all build on them, so a change to one measure must hold for the others. The
 * setters store state, then ask for a new layout where the size may change, and a repaint. The
 * style is held by reference and must outlive the button.
 */
#include "views/controls/push_button.h"

#include "views/controls/spinner.h"
#include "views/theme/control_styles.h"
#include "views/theme/icon.h"

#include <QPainter>

PushButton::PushButton(const PushButtonStyle &style, const QString &text, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
    , m_spinner(new Spinner(style.spinner, style.spinnerSize, this))
{
    setText(text);
    // Font, icon size, cursor and focus policy are taken from the style once, here; colours,
    // paddings and the button's height are read from it at each use.
    setFont(m_style.font);
    setIconSize(QSize(m_style.iconSize, m_style.iconSize));
    setCursor(m_style.cursor);
    setFocusPolicy(m_style.focusPolicy);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->hide();
}

void PushButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    updateGeometry();
    // Placed directly, since no resize event comes when the new size hint leaves the button's size
    // as it was.
    placeSpinner();
    update();
}

void PushButton::setSymbol(const QString &name)
{
    if (m_symbol == name)
        return;
    m_symbol = name;
    updateGeometry();
    update();
}

void PushButton::setTrailingIcon(const QIcon &icon)
{
    m_trailing = icon;
    updateGeometry();
    update();
}

void PushButton::setTrailingSymbol(const QString &name)
{
    if (m_trailingSymbol == name)
        return;
    m_trailingSymbol = name;
    updateGeometry();
    update();
}

void PushButton::setOn(bool on)
{
    // Comes before the early return, so that setOn(false) on a new button, where m_on is already
    // false, still makes it checkable.
    setHeldState(on);
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QIcon PushButton::leadingIcon() const
{
    return m_symbol.isEmpty() ? icon() : Icon::symbol(m_symbol, m_style.icon, m_style.iconSize);
}

QIcon PushButton::trailingIcon() const
{
    return m_trailingSymbol.isEmpty() ? m_trailing : Icon::symbol(m_trailingSymbol, m_style.icon, m_style.iconSize);
}

int PushButton::leadingWidth() const
{
    // The slot is a minimum width for the leading part, so swapping the icon for the spinner need
    // not shift the label.
    if (m_busy)
        return std::max(m_style.spinnerSize, m_style.leadingSlot);
    return leadingIcon().isNull() ? 0 : std::max(iconSize().width(), m_style.leadingSlot);
}

int PushButton::contentWidth() const
{
    int content = 0;
    int parts = 0;
    for (const int part : {leadingWidth(), text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()),
                           m_busy || trailingIcon().isNull() ? 0 : m_style.iconSize}) {
        if (part > 0) {
            content += part;
            ++parts;
        }
    }
    // Gaps stand only between parts that have a width: an icon of 16 and a label of 40 with a gap
    // of 8 make 64, the label alone 40.
    return content + std::max(parts - 1, 0) * m_style.spinnerGap;
}

int PushButton::contentLeft() const
{
    const QRect area = contentsRect();
    // Content wider than the button starts at its left edge instead of at a negative offset.
    return area.left() + std::max((area.width() - contentWidth()) / 2, 0);
}

QSize PushButton::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = contentWidth() + margins.left() + margins.right();
    // The side padding belongs to the label; a button with an icon alone is as wide as the icon,
    // or minWidth if that is more.
    if (!text().isEmpty())
        width += 2 * m_style.paddingX;
    int height = m_style.height;
    // A style height of zero or less means the taller of icon and label, plus the margins.
    if (height <= 0) {
        height = leadingWidth() > 0 ? iconSize().height() : 0;
        if (!text().isEmpty())
            height = std::max(height, fontMetrics().height());
        height += margins.top() + margins.bottom();
    }
    return {std::max(width, m_style.minWidth), height};
}

QSize PushButton::minimumSizeHint() const
{
    return sizeHint();
}

void PushButton::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    placeSpinner();
}

void PushButton::placeSpinner()
{
    const QRect area = contentsRect();
    // Centres the spinner in its slot: a slot of 20 and a spinner of 16 give 2 on the left.
    const int inset = std::max(m_style.leadingSlot - m_style.spinnerSize, 0) / 2;
    m_spinner->move(contentLeft() + inset, area.top() + (area.height() - m_style.spinnerSize) / 2);
}

FocusRing PushButton::focusRing() const
{
    // The ring's centre line runs half a stroke inside the edge, so its radius shrinks by as much:
    // radius 8 and width 2 give 7, which keeps the outer side on the button's corners.
    return {m_style.focusRing, m_style.focusWidth, std::max<qreal>(m_style.radius - m_style.focusWidth / 2, 0)};
}

void PushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled: the whole button, label and fill, is faded; it never shows pressed.
    if (!isEnabled())
        painter.setOpacity(m_busy ? m_style.busyOpacity : m_style.disabledOpacity);

    // Hover and, if the style asks for it, keyboard focus light the button, but not while it is
    // disabled.
    const bool lit = isEnabled() && (isHighlighted() || (m_style.hoverOnFocus && showsFocus()));
    QColor fill = m_style.fill;
    // The "on" fill wins over the hover fill, so a button that is on does not change under the
    // pointer if the style has that colour.
    if (m_on && m_style.on.isValid())
        fill = m_style.on;
    else if (lit && m_style.hover.isValid())
        fill = m_style.hover;
    // Multiplies the fill's own alpha: 0.8 at a pressed opacity of 0.5 becomes 0.4, and a fully
    // transparent fill stays so.
    if (isEnabled() && isDown())
        fill.setAlphaF(fill.alphaF() * m_style.pressedOpacity);
    painter.setBrush(fill);
    if (m_style.borderWidth > 0) {
        const qreal inset = m_style.borderWidth / 2;
        painter.setPen(QPen(m_style.border, m_style.borderWidth));
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_style.radius, m_style.radius);
    } else {
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(rect(), m_style.radius, m_style.radius);
    }

    // Leading icon (or the spinner, a child widget), label and trailing icon, centred.
    const QRect area = contentsRect();
    const auto iconBox = [&](int x, QSize size) {
        return QRect(x, area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
    };
    painter.setPen(m_style.label);
    const QIcon leading = m_busy ? QIcon() : leadingIcon();
    const QIcon trailing = m_busy ? QIcon() : trailingIcon();
    // A label alone is centred in the whole area and needs none of the positions worked out below.
    if (!m_busy && leading.isNull() && trailing.isNull()) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    int x = contentLeft();
    if (m_busy) {
        x += leadingWidth() + m_style.spinnerGap;
    } else if (!leading.isNull()) {
        const int inset = std::max(m_style.leadingSlot - iconSize().width(), 0) / 2;
        leading.paint(&painter, iconBox(x + inset, iconSize()));
        x += leadingWidth() + m_style.spinnerGap;
    }
    if (!text().isEmpty()) {
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const QRect box(x, area.top(), textWidth, area.height());
        // After an icon the label is left-aligned in a box made wider than its measured width, so
        // that the box does not cut it off.
        painter.drawText(leading.isNull() ? box : box.adjusted(0, 0, area.width(), 0),
                         (leading.isNull() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                         text());
        x += textWidth + m_style.spinnerGap;
    }
    if (!trailing.isNull())
        trailing.paint(&painter, iconBox(x, QSize(m_style.iconSize, m_style.iconSize)));
}
