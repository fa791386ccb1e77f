/*
 * Three small controls of the story cards draw themselves from a StoryFieldStyle they hold by
 * reference, so that style has to outlive them, and a palette change is their cue to apply it
 * again. In the number field, typed text runs through commit() and parse() to the save signal. The
 * field keeps its old value until the owner answers with setValue(), which is the only place the
 * value changes.
 */
#include "views/stories/story_fields.h"

#include "views/forms/field_chrome_p.h"
#include "views/theme/form_styles.h"
#include "views/stories/story_styles.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QPainter>

namespace {

// A 1-pixel pen is centred on its path, so the half-pixel inset keeps the line sharp and inside
// the bounds: in a box 100 wide the path runs from 0.5 to 99.5. The painter keeps this pen and
// brush afterwards.
void outline(QPainter &painter, const QRectF &bounds, const QColor &color, qreal radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

FieldLabel::FieldLabel(const StoryFieldStyle &style, const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_style(style)
{
    setTextFormat(Qt::PlainText);
    dress();
}

// The colour comparison also ends the recursion: once the label has the caption colour, a palette
// change caused by dressing it finds nothing left to do.
void FieldLabel::changeEvent(QEvent *event)
{
    // The styles were rebuilt for another appearance.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::WindowText) != m_style.caption)
        dress();
    QLabel::changeEvent(event);
}

void FieldLabel::dress()
{
    dressLabel(this, m_style.captionFont, m_style.caption);
}

SmallMenu::SmallMenu(const StoryFieldStyle &style, QWidget *parent)
    : PaintedButton(parent)
    , m_style(style)
{
    // The menu must exist before setEditable(), which dereferences it. The button is its parent
    // and so deletes it; setMenu() alone takes no ownership.
    setMenu(new QMenu(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEditable(false);
}

void SmallMenu::setTitle(const QString &title)
{
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void SmallMenu::setEditable(bool editable)
{
    m_editable = editable;
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    menu()->setEnabled(editable);
    update();
}

// The button is the context of the connection, so the callback stops with the button. Other
// objects the callback refers to must live at least as long.
void SmallMenu::addChoice(const QString &text, const std::function<void()> &chosen)
{
    menu()->addAction(plainMenuText(text), this, chosen);
}

// With the default metrics an editable field with a 50-pixel title asks for 2 * 8 + 50 + 4 + 8 =
// 78; a read-only one asks for just the 50 of its text.
QSize SmallMenu::sizeHint() const
{
    const int title = QFontMetrics(m_style.font).horizontalAdvance(text());
    if (!m_editable)
        return {title, m_style.height};
    return {2 * m_style.paddingX + title + m_style.gap + m_style.chevronSize, m_style.height};
}

// An editable field can shrink to its padding and chevron, 24 pixels by default, with the title
// elided away; a read-only one can shrink to nothing.
QSize SmallMenu::minimumSizeHint() const
{
    return {m_editable ? 2 * m_style.paddingX + m_style.chevronSize : 0, m_style.height};
}

void SmallMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_style.font);
    painter.setPen(m_style.text);
    const QFontMetrics metrics(m_style.font);
    if (!m_editable) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, width()));
        return;
    }
    outline(painter, rect(), hasFocus() ? m_style.focusOutline : m_style.outline, m_style.radius);
    // outline() left its own pen on the painter, so the text colour has to be set again.
    painter.setPen(m_style.text);
    const int chevronX = width() - m_style.paddingX - m_style.chevronSize;
    // At a width of 78 the chevron starts at 62 and the title gets 62 - 2 - 8 = 52 pixels, enough
    // for the 50 that sizeHint() counted. At the minimum of 24 the sum is -2, which qMax turns
    // into 0.
    const QRect title(m_style.paddingX, 0, qMax(0, chevronX - m_style.minGap - m_style.paddingX), height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, title.width()));
    const QIcon chevron = Icon::symbol(QStringLiteral("chevron.up.chevron.down"), m_style.chevron, m_style.chevronSize);
    chevron.paint(&painter, QRect(chevronX, (height() - m_style.chevronSize) / 2, m_style.chevronSize,
                                  m_style.chevronSize));
}

NumberField::NumberField(const StoryFieldStyle &style, const QString &placeholder, QWidget *parent)
    : QLineEdit(parent)
    , m_style(style)
{
    setFrame(false);
    setPlaceholderText(placeholder);
    setTextMargins(m_style.paddingX, 0, m_style.paddingX, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_style.height);
    connect(this, &QLineEdit::returnPressed, this, &NumberField::commit);
    // textEdited comes from the user's edits and not from setText(), so the mark goes with the
    // first correction.
    connect(this, &QLineEdit::textEdited, this, [this] { setInvalid(false); });
    // Null stands for "no event": it dresses the field for the first time without passing anything
    // to the base class.
    changeEvent(nullptr);
    showValue();
}

// While the field has the focus only m_value moves; the typed text stays, and the next commit()
// compares it with the new value.
void NumberField::setValue(qint64 value)
{
    if (m_value == value)
        return;
    m_value = value;
    if (!hasFocus())
        showValue();
}

void NumberField::setPrompt(const QString &prompt)
{
    if (placeholderText() == prompt)
        return;
    setPlaceholderText(prompt);
    // Whether 0 shows as empty depends on the prompt, so the text is rebuilt, but never over text
    // being typed or refused text that still waits for a correction.
    if (!hasFocus() && !m_invalid)
        showValue();
}

void NumberField::showValue()
{
    setText(m_value == 0 && !placeholderText().isEmpty() ? QString() : QString::number(m_value));
    setInvalid(false);
}

// " +12 " gives 12 and "" gives 0, while "-", "1 2" and "1.5" give none.
std::optional<qint64> NumberField::parse(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    const QStringView trimmed = QStringView(text).mid(start, end - start);
    if (trimmed.isEmpty())
        return 0;
    // Index of the first digit, 1 after a sign and otherwise 0; a sign alone has no digit and is
    // refused.
    qsizetype digits = trimmed.front() == u'+' || trimmed.front() == u'-' ? 1 : 0;
    if (digits == trimmed.size())
        return std::nullopt;
    for (qsizetype i = digits; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return std::nullopt;
    }
    // Only ASCII digits after an optional sign get this far, so the conversion can fail only on
    // range, as for 9223372036854775808.
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

// With a value of 5, the texts "5" and "05" emit nothing, an empty text saves 0, and "5x" is
// marked invalid without a save.
void NumberField::commit()
{
    const std::optional<qint64> number = parse(text());
    setInvalid(!number);
    if (number && *number != m_value)
        Q_EMIT save(*number);
}

void NumberField::setInvalid(bool invalid)
{
    if (m_invalid == invalid)
        return;
    m_invalid = invalid;
    setToolTip(invalid ? tr("Enter a whole number") : QString());
    setAccessibleDescription(toolTip());
    update();
}

QSize NumberField::sizeHint() const
{
    return {2 * m_style.paddingX + QFontMetrics(m_style.numberFont).horizontalAdvance(QStringLiteral("0000")),
            m_style.height};
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The field's own context menu takes the focus only while it is open.
    if (event->reason() != Qt::PopupFocusReason)
        commit();
}

void NumberField::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::PaletteChange) {
        FieldStyle chrome;
        chrome.text = m_style.text;
        chrome.placeholder = m_style.placeholder;
        chrome.font = m_style.numberFont;
        // Dressing can itself raise a palette change; comparing first keeps that from running in
        // circles.
        if (palette().color(QPalette::Text) != m_style.text || font() != m_style.numberFont)
            dressField(this, chrome);
    }
    if (event)
        QLineEdit::changeEvent(event);
}

// The base class paints first and is done before the second painter opens, as a widget takes one
// active painter at a time. A disabled field stays without an outline, and the invalid colour wins
// over the focus colour.
void NumberField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!isEnabled())
        return;
    QPainter painter(this);
    const QColor color = m_invalid ? m_style.invalidOutline : hasFocus() ? m_style.focusOutline : m_style.outline;
    outline(painter, rect(), color, m_style.radius);
}
