#include "views/forms/alert_sheet.h"

#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/theme/styles.h"

#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 400;

} // namespace

AlertSheet::AlertSheet(const Styles &styles, const QString &title, const QString &message, QWidget *parent)
    : QDialog(parent), m_sheet(new Sheet(styles.sheet, title, message, sheetWidth)), m_ok(new PushButton(styles.lime, tr("OK")))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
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
