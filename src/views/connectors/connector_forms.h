#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class FormButtons;
class QButtonGroup;
class QRadioButton;
class TextInput;
struct ConnectorProvider;
struct ConnectorStyle;

//! What the sign-in forms of one add panel hold; typed values live as long as the panel.
struct ConnectorFormValues
{
    QString token;
    QString email;
    QString azdoProject;
    QString gitlabPlace;
    bool gitlabWithToken = false;
    QString customName;
    QString customUrl;
    QString customAuth = QStringLiteral("oauth");
};

//! The rules of the sign-in forms. A form is named by its id: "custom" for another MCP
//! server, "gitlab", "azdo", and any other provider id for the token form.
namespace ConnectorForms {

//! \a text without leading and trailing spaces and tabs; line breaks stay.
QString trimmed(const QString &text);
//! Whether the GitLab form asks for an access token: when chosen, or when the place is
//! an http address on a server other than the public one.
bool gitlabSelfHosted(const QString &place, bool withToken);
//! The page where a GitLab user makes an access token: on the place's own server (scheme
//! and host only), else on the public one.
std::optional<QUrl> gitlabTokenPage(const QString &place);
//! The keys a form sends with its provider, exactly as typed.
QJsonObject extras(const QString &form, const ConnectorFormValues &values);
//! True while the form's input can't be sent.
bool submitDisabled(const QString &form, const ConnectorFormValues &values);

} // namespace ConnectorForms

//! One open sign-in form. It reads and writes the panel's values and asks to connect;
//! the panel makes the connection.
class ConnectorForm : public QWidget
{
    Q_OBJECT
public:
    //! \a provider is null for the custom server's form.
    ConnectorForm(const ConnectorStyle &style, const ConnectorProvider *provider, ConnectorFormValues &values,
                  QWidget *parent = nullptr);

    QString formId() const { return m_id; }
    FormButtons *buttons() const { return m_buttons; }
    //! While this form's connection is being made.
    void setBusy(bool busy);

Q_SIGNALS:
    void connectRequested(const QString &provider, const QJsonObject &extra);
    void cancelled();

private:
    void buildCustom();
    void buildToken();
    void buildGitlab();
    void buildAzdo();
    //! Shows what the values call for and enables the primary button by the rules.
    void refresh();

    const ConnectorStyle &m_style;
    const ConnectorProvider *m_provider;
    ConnectorFormValues &m_values;
    QString m_id;
    bool m_busy = false;
    FormButtons *m_buttons = nullptr;
    TextInput *m_token = nullptr;
    QWidget *m_tokenLink = nullptr;
    QWidget *m_gitlabLine = nullptr;
    QWidget *m_gitlabSelfHostedLine = nullptr;
    QWidget *m_useToken = nullptr;
};
