#pragma once

#include <QString>
#include <QWidget>

class PushButton;
class QLabel;
class QUrl;
class TextInput;
struct ConnectorStyle;

// The small controls of the connector views.
namespace ConnectorControls {

//! A single-line field without a label, its prompt as placeholder; masked when \a secure.
TextInput *field(const ConnectorStyle &style, const QString &prompt, bool secure, QWidget *parent);
//! Opens \a url in the browser, and only when it is an http or https address.
bool openWebAddress(const QUrl &url);
//! A "Create a token"-style link: a small arrow symbol close to the title; opens \a url.
QWidget *link(const ConnectorStyle &style, const QString &title, const QUrl &url, QWidget *parent);

} // namespace ConnectorControls

//! The primary button of a form (brand-filled, with a spinner while busy), then "Cancel",
//! which is never disabled.
class FormButtons : public QWidget
{
    Q_OBJECT
public:
    FormButtons(const ConnectorStyle &style, const QString &title, QWidget *parent = nullptr);

    PushButton *primary() const { return m_primary; }
    PushButton *cancel() const { return m_cancel; }
    //! The primary button spins and is disabled while \a busy, and is disabled while \a disabled.
    void setState(bool busy, bool disabled);

Q_SIGNALS:
    void submitted();
    void cancelled();

private:
    PushButton *m_primary;
    PushButton *m_cancel;
};
