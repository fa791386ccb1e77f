/*
 * Implements the inline name editor and the tree-like row that holds it. The first showing takes
 * the focus and queues the partial selection; after that a key or the loss of focus leads to
 * commit or cancel. Both share one flag, so a field emits a single answer in its life and a new
 * edit needs a new field.
 */
#include "desktop/explorer/name_field.h"

#include "desktop/explorer/explorer_delegate.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_style.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

using Color::Token;

NameField::NameField(const ExplorerStyle &style, const QString &text, const QString &prompt, QWidget *parent)
    : QLineEdit(text, parent), m_style(style)
{
    setPlaceholderText(prompt);
    setFixedHeight(style.fieldHeight);
    setFrame(false);
    restyle();
}

void NameField::restyle()
{
    const ExplorerStyle &style = m_style;
    setFont(style.name);
    QColor border = style.colors[Token::brandText];
    // The opacity survives only because the border is written below as HexArgb; plain name() would
    // drop the alpha.
    border.setAlphaF(style.fieldBorderOpacity);
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                                 " padding: 0 %5px; }")
                      .arg(style.colors[Token::bg].name(), style.colors[Token::ink].name(),
                           border.name(QColor::HexArgb))
                      .arg(style.fieldRadius)
                      .arg(style.fieldPadding));
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, style.colors[Token::muted]);
    setPalette(palette);
}

QWidget *NameField::row(const ExplorerStyle &style, int depth, const QString &symbol, NameField *field, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    // The margin skips the chevron column and its gap, 12 + 4 = 16 past the depth's leading, so
    // the icon starts after the space a chevron would take.
    layout->setContentsMargins(ExplorerDelegate::leading(style, depth) + style.chevronColumn + style.chevronGap, 0,
                               style.inset, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(row);
    icon->setFixedWidth(style.iconColumn);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icon::symbol(symbol, style.colors[Token::muted], style.iconSize)
                        .pixmap(style.iconSize, style.iconSize, QIcon::Normal, QIcon::On));
    layout->addWidget(icon);
    layout->addSpacing(style.iconGap);
    // The row becomes the field's owner, and deleting the row deletes the field.
    field->setParent(row);
    layout->addWidget(field, 1);
    row->setFocusProxy(field);
    return row;
}

void NameField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    // Only the first showing selects; a later one leaves the user's cursor and selection alone.
    if (m_selected)
        return;
    m_selected = true;
    setFocus(Qt::OtherFocusReason);
    // After the field's own focus handling, which would select everything.
    QPointer self(this);
    // The focus may have moved on before this runs, and then the selection is left as it is.
    QTimer::singleShot(0, this, [self] {
        if (self && self->hasFocus())
            self->setSelection(0, ExplorerState::selectionEnd(self->text()));
    });
}

void NameField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NameField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a menu coming up takes the focus only for a while; a field taken
    // off the screen with its line says nothing.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !isVisible())
        return;
    if (text().trimmed().isEmpty())
        cancel();
    else
        commit();
}

// The flag is set before the signal goes out. A receiver that removes the field can make it lose
// the focus, which calls in here again while the signal is still being delivered; that second call
// then returns at once.
void NameField::commit()
{
    if (std::exchange(m_done, true))
        return;
    Q_EMIT committed(text());
}

void NameField::cancel()
{
    if (std::exchange(m_done, true))
        return;
    Q_EMIT cancelled();
}
