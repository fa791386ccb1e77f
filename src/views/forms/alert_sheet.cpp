#include "views/forms/alert_sheet.h"

#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/theme/styles.h"

#include <QVBoxLayout>

namespace {

constexpr int alertWidth = 400;

} // namespace

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, QWidget *parent)
    : AlertSheet(styles, title, message, tr("OK"), false, parent)
{
}

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, const QString &action,
                       QWidget *parent)
    : AlertSheet(styles, title, message, action, true, parent)
{
}

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, const QString &action,
                       bool asks, QWidget *parent)
    : QDialog(parent), m_sheet(new Sheet(styles.sheet, title, message, alertWidth)), m_ok(new PushButton(styles.lime, action))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    if (asks) {
        m_cancel = new PushButton(styles.quiet, tr("Cancel"));
        m_sheet->addAction(m_cancel);
        connect(m_cancel, &PushButton::clicked, this, &QDialog::reject);
    }
    m_sheet->addAction(m_ok);
    connect(m_ok, &PushButton::clicked, this, &QDialog::accept);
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
