/*
 * Wraps a Sheet in a window-modal dialog with one button, or with an action and Cancel. Both
 * public constructors hand over to the private one, which builds the buttons, connects them to
 * accept and reject and picks the default. After that showEvent gives the default button the first
 * focus, and keyPressEvent clicks it when Return arrives with no button focused.
 */
#include "views/forms/alert_sheet.h"

#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/theme/styles.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

constexpr int alertWidth = 400;

} // namespace

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, QWidget *parent)
    : AlertSheet(styles, title, message, tr("OK"), false, Default::Action, parent)
{
}

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, const QString &action,
                       QWidget *parent, Default byDefault)
    : AlertSheet(styles, title, message, action, true, byDefault, parent)
{
}

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, const QString &action,
                       bool asks, Default byDefault, QWidget *parent)
    : QDialog(parent), m_sheet(new Sheet(styles.sheet, title, message, alertWidth)), m_ok(new PushButton(styles.lime, action))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    if (asks) {
        // Added before the action, so it stands in front of it in the button row.
        m_cancel = new PushButton(styles.quiet, tr("Cancel"));
        m_sheet->addAction(m_cancel);
        connect(m_cancel, &PushButton::clicked, this, &QDialog::reject);
    }
    m_sheet->addAction(m_ok);
    connect(m_ok, &PushButton::clicked, this, &QDialog::accept);
    // Cancel can be the default only where it exists: in an alert m_cancel is still null, so OK is
    // taken whatever byDefault says.
    m_default = m_cancel && byDefault == Default::Cancel ? m_cancel : m_ok;
}

QString AlertSheet::title() const
{
    return m_sheet->title();
}

QString AlertSheet::text() const
{
    return m_sheet->subtitle();
}

void AlertSheet::setText(const QString &message)
{
    m_sheet->setSubtitle(message);
}

void AlertSheet::keyPressEvent(QKeyEvent *event)
{
    // A focused button takes Return itself; here it comes with no button focused.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that one is masked out. With Shift, Control
    // or the like the key goes on to QDialog.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The repeats of a held key are consumed without a click, so a Return still held down from
        // before does not answer the dialog. A disabled default consumes the key too.
        if (!event->isAutoRepeat() && m_default->isEnabled())
            m_default->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A focus given to a child before the dialog appears is kept.
void AlertSheet::showEvent(QShowEvent *event)
{
    // Focus starts on the default button (unmarked, as the keyboard has not moved yet),
    // not on whichever button comes first.
    if (!focusWidget())
        m_default->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}
