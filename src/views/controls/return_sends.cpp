/*
 * Takes Return and Enter from the field before it handles them, and either inserts a newline or
 * emits the signal.
 */
#include "views/controls/return_sends.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

ReturnSends::ReturnSends(QPlainTextEdit *field)
    : QObject(field)
    , m_field(field)
{
    field->installEventFilter(this);
}

bool ReturnSends::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // A newline inserted as plain text starts a new block, where the field's own Shift+Return
    // would put a line separator inside the current one.
    if (key->modifiers() & Qt::ShiftModifier)
        m_field->insertPlainText(QStringLiteral("\n"));
    else
        Q_EMIT sendRequested();
    return true;
}
