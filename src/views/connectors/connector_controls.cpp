/*
 * Builds the small widgets that the connector forms share: text fields, links to web pages, and
 * the pair of buttons that ends a form. A click on a link goes through openWebAddress(), which
 * decides by the scheme whether the desktop may open the address. FormButtons turns the clicks of
 * its two buttons into its own signals, so a form need not know the buttons themselves.
 */
#include "views/connectors/connector_controls.h"

#include "views/connectors/connector_style.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/forms/text_input.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

using Color::Token;

namespace ConnectorControls {

TextInput *field(const ConnectorStyle &style, const QString &prompt, bool secure, QWidget *parent)
{
    auto *input = new TextInput(style.field, parent);
    input->setPlaceholderText(prompt);
    if (secure)
        input->setEchoMode(QLineEdit::Password);
    return input;
}

bool openWebAddress(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}

QWidget *link(const ConnectorStyle &style, const QString &title, const QUrl &url, QWidget *parent)
{
    auto *button = new PushButton(style.textButton, title, parent);
    button->setTrailingIcon(Icon::symbol(QStringLiteral("arrow.up.right"), style.colors[Token::ink], 10));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(url.toString());
    // The address is captured by value, since the reference ends with this call while the button
    // lives on.
    QObject::connect(button, &QAbstractButton::clicked, button, [url] { openWebAddress(url); });
    return button;
}

} // namespace ConnectorControls

FormButtons::FormButtons(const ConnectorStyle &style, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_primary(new PushButton(style.lime, title, this))
    , m_cancel(new PushButton(style.textButton, tr("Cancel"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_primary);
    layout->addWidget(m_cancel);
    layout->addStretch(1);
    connect(m_primary, &QAbstractButton::clicked, this, &FormButtons::submitted);
    connect(m_cancel, &QAbstractButton::clicked, this, &FormButtons::cancelled);
}

void FormButtons::setState(bool busy, bool disabled)
{
    m_primary->setBusy(busy);
    // Busy wins over the form's own rules: (true, false) still disables the button.
    m_primary->setEnabled(!busy && !disabled);
}
