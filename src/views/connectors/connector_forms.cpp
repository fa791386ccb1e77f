/*
 * Holds the rules of the sign-in forms and the widget that shows one of them. The constructor
 * picks a builder by the provider's id, and the builder fills the layout and sets m_buttons. Edits
 * are written straight into the panel's ConnectorFormValues, and refresh() then works out from
 * those values what is visible and whether the form can be sent. A click on the primary button
 * packs the values with extras() and emits connectRequested; no connection is made here.
 */
#include "views/connectors/connector_forms.h"

#include "core/connectors/connectors.h"
#include "views/connectors/connector_controls.h"
#include "views/connectors/connector_style.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/push_button.h"
#include "views/forms/text_input.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using Color::Token;

namespace ConnectorForms {

// Moves two indexes inwards from the ends and copies what lies between. QString::trimmed() would
// not do, as it also strips line breaks: " \tacme\n" becomes "acme\n" here. The space category
// takes in Unicode spaces such as the no-break space.
QString trimmed(const QString &text)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0, end = text.size();
    // Text of blanks alone moves start up to end, so the second loop doesn't run and the result is
    // empty.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool gitlabSelfHosted(const QString &place, bool withToken)
{
    const QString trimmedPlace = trimmed(place);
    // The user's choice of a token comes first, so it holds even while the place is empty or names
    // a group on the public site.
    if (withToken)
        return true;
    // A bare group name such as "acme" has no server of its own and counts as the public site.
    if (!trimmedPlace.startsWith(QLatin1String("http")))
        return false;
    // Compiled once and kept. The host is escaped so that its dots match only dots, and the
    // closing group demands a slash or the end: a longer host that merely begins with the public
    // one counts as self-hosted.
    static const QRegularExpression publicSite(QStringLiteral("^https?://")
                                               + QRegularExpression::escape(QLatin1String(ConnectorHosts::gitlab))
                                               + QStringLiteral("(/|$)"));
    return !publicSite.match(trimmedPlace).hasMatch();
}

std::optional<QUrl> gitlabTokenPage(const QString &place)
{
    const QUrl url(trimmed(place));
    const QString base = url.isValid() && !url.host().isEmpty()
        ? (url.scheme().isEmpty() ? QStringLiteral("https") : url.scheme()) + QStringLiteral("://")
            + url.host(QUrl::FullyEncoded)
        : QStringLiteral("https://") + QLatin1String(ConnectorHosts::gitlab);
    const QUrl page(base + QStringLiteral("/-/user_settings/personal_access_tokens?name=Vantoly&scopes=api"),
                    QUrl::StrictMode);
    // The page is parsed strictly, so a base that gives a malformed address yields no page, and
    // refresh() then shows no link.
    if (!page.isValid())
        return std::nullopt;
    return page;
}

// Picks the keys by form, because the values are shared by the forms of a panel and may hold input
// that this form doesn't use. The last branch serves the forms that ask for a token.
QJsonObject extras(const QString &form, const ConnectorFormValues &values)
{
    QJsonObject extra;
    if (form == QLatin1String("custom")) {
        extra.insert(QStringLiteral("name"), values.customName);
        extra.insert(QStringLiteral("serverUrl"), values.customUrl);
        extra.insert(QStringLiteral("auth"), values.customAuth);
        // The token goes along only with the token choice. One typed before switching to OAuth
        // stays in the values but isn't sent.
        if (values.customAuth == QLatin1String("token"))
            extra.insert(QStringLiteral("token"), values.token);
    } else if (form == QLatin1String("gitlab")) {
        extra.insert(QStringLiteral("gitlabPlace"), values.gitlabPlace);
        // The same test decides in refresh() whether the token field is visible, so a token that
        // is hidden from the user isn't sent.
        if (gitlabSelfHosted(values.gitlabPlace, values.gitlabWithToken))
            extra.insert(QStringLiteral("token"), values.token);
    } else if (form == QLatin1String("azdo")) {
        extra.insert(QStringLiteral("azdoProject"), values.azdoProject);
    } else {
        extra.insert(QStringLiteral("token"), values.token);
        if (!values.email.isEmpty())
            extra.insert(QStringLiteral("email"), values.email);
    }
    return extra;
}

// Input of blanks alone counts as missing, though extras() sends the text untrimmed. The checks
// must ask for a token in the same cases in which extras() sends one for the custom and GitLab
// forms, or the button would wait for a field that isn't shown.
bool submitDisabled(const QString &form, const ConnectorFormValues &values)
{
    const bool noToken = trimmed(values.token).isEmpty();
    if (form == QLatin1String("custom"))
        return trimmed(values.customName).isEmpty() || trimmed(values.customUrl).isEmpty()
            || (values.customAuth == QLatin1String("token") && noToken);
    if (form == QLatin1String("gitlab"))
        return trimmed(values.gitlabPlace).isEmpty()
            || (gitlabSelfHosted(values.gitlabPlace, values.gitlabWithToken) && noToken);
    if (form == QLatin1String("azdo"))
        return trimmed(values.azdoProject).isEmpty();
    // The token form waits for the token alone; an empty email doesn't hold it back, and extras()
    // then leaves the email out.
    return noToken;
}

} // namespace ConnectorForms

// Keeps references to the style and the values, so both must outlive the form. A null provider
// gives the id "custom", which the rules in ConnectorForms go by.
ConnectorForm::ConnectorForm(const ConnectorStyle &style, const ConnectorProvider *provider, ConnectorFormValues &values,
                             QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_provider(provider)
    , m_values(values)
    , m_id(provider ? provider->id : QStringLiteral("custom"))
{
    // The layout has to exist before a builder runs, since the builders reach it through layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Only buildToken() reads m_provider, and a null provider never gets that far because it is
    // caught here first.
    if (!provider)
        buildCustom();
    else if (m_id == QLatin1String("gitlab"))
        buildGitlab();
    else if (m_id == QLatin1String("azdo"))
        buildAzdo();
    else
        buildToken();
    // Connected after the builders, as each of them creates m_buttons as its last row.
    connect(m_buttons, &FormButtons::cancelled, this, &ConnectorForm::cancelled);
    // The values are read at the click, so the signal carries what is typed at that moment.
    connect(m_buttons, &FormButtons::submitted, this,
            [this] { Q_EMIT connectRequested(m_id, ConnectorForms::extras(m_id, m_values)); });
    // The builders leave visibility and the button's state open; this first pass sets them from
    // values that may already be filled in.
    refresh();
}

// The flag is stored rather than only passed on, because typing during a connection calls
// refresh() again and would otherwise stop the spinner.
void ConnectorForm::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Derives the whole display from the values, so it can run after every edit in any order. It needs
// the builder to have finished: m_buttons is used for every form, and m_token for the GitLab and
// custom ones.
void ConnectorForm::refresh()
{
    const bool selfHosted = ConnectorForms::gitlabSelfHosted(m_values.gitlabPlace, m_values.gitlabWithToken);
    if (m_id == QLatin1String("gitlab")) {
        m_token->setVisible(selfHosted);
        m_gitlabLine->setVisible(!selfHosted);
        m_gitlabSelfHostedLine->setVisible(selfHosted);
        m_useToken->setVisible(!selfHosted);
        m_buttons->primary()->setText(selfHosted ? QStringLiteral("Connect") : QStringLiteral("Sign in with GitLab"));
        // The token page follows the place typed.
        delete m_tokenLink;
        // Cleared at once, because a new link is made only for a self-hosted place with a usable
        // page. Otherwise the next refresh would delete the same widget again.
        m_tokenLink = nullptr;
        const std::optional<QUrl> page = ConnectorForms::gitlabTokenPage(m_values.gitlabPlace);
        if (selfHosted && page) {
            m_tokenLink = ConnectorControls::link(m_style, tr("Create a token"), *page, this);
            // The link goes right below the token field, whose position is looked up each time.
            // The cast is needed because inserting at an index is a QBoxLayout function, not one
            // of QLayout.
            static_cast<QVBoxLayout *>(layout())->insertWidget(layout()->indexOf(m_token) + 1, m_tokenLink, 0, Qt::AlignLeft);
        }
    } else if (m_id == QLatin1String("custom")) {
        // Hiding the field keeps its text, so switching to another choice and back brings the
        // token back.
        m_token->setVisible(m_values.customAuth == QLatin1String("token"));
    }
    m_buttons->setState(m_busy, ConnectorForms::submitDisabled(m_id, m_values));
}

// The token field and the buttons are made last, so nothing before them may trigger refresh(),
// which uses both.
void ConnectorForm::buildCustom()
{
    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    TextInput *name = ConnectorControls::field(m_style, QStringLiteral("Name, e.g. Billing API"), false, this);
    TextInput *url = ConnectorControls::field(m_style, QStringLiteral("https://\u2026/mcp"), false, this);
    name->setText(m_values.customName);
    url->setText(m_values.customUrl);
    name->setAccessibleName(tr("Name"));
    url->setAccessibleName(tr("Server address"));
    // textEdited reports the user's typing but not setText(), so filling in the stored values
    // neither writes them back nor refreshes a half-built form.
    connect(name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.customName = text;
        refresh();
    });
    connect(url, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.customUrl = text;
        refresh();
    });
    fields->addWidget(name, 1);
    fields->addWidget(url, 1);
    layout()->addItem(fields);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(12);
    auto *group = new QButtonGroup(this);
    const std::pair<QString, QString> kinds[] = {{QStringLiteral("oauth"), tr("Sign in (OAuth)")},
                                                 {QStringLiteral("token"), tr("Token")},
                                                 {QStringLiteral("none"), tr("No sign-in")}};
    // The first string of each pair is the value stored in customAuth and compared by the rules,
    // so it stays untranslated; only the title is translated.
    for (const auto &[value, title] : kinds) {
        auto *choice = new QRadioButton(title, this);
        choice->setFont(m_style.choice);
        // Set before the signal is connected, since toggled also fires for changes made in code
        // and m_token doesn't exist yet.
        choice->setChecked(m_values.customAuth == value);
        group->addButton(choice);
        // A switch from "oauth" to "token" fires twice, off for the one and on for the other. Only
        // the button turned on writes its value.
        connect(choice, &QRadioButton::toggled, this, [this, value](bool on) {
            if (!on)
                return;
            m_values.customAuth = value;
            refresh();
        });
        choices->addWidget(choice);
    }
    choices->addStretch(1);
    layout()->addItem(choices);

    m_token = ConnectorControls::field(m_style, QStringLiteral("Bearer token"), true, this);
    m_token->setText(m_values.token);
    connect(m_token, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.token = text;
        refresh();
    });
    layout()->addWidget(m_token);
    m_buttons = new FormButtons(m_style, QStringLiteral("Connect"), this);
    layout()->addWidget(m_buttons);
}

// Serves every provider without a form of its own. The token's hint and link come from the
// provider, and either may be absent.
void ConnectorForm::buildToken()
{
    const bool atlassian = m_id == QLatin1String("atlassian");
    if (atlassian) {
        TextInput *email = ConnectorControls::field(m_style, QStringLiteral("Your Atlassian email"), false, this);
        email->setText(m_values.email);
        // No refresh() here, as the email has no part in submitDisabled() or in what is visible.
        connect(email, &QLineEdit::textEdited, this, [this](const QString &text) { m_values.email = text; });
        layout()->addWidget(email);
    }
    const QString prompt = atlassian ? QStringLiteral("API token (") + QLatin1String(ConnectorHosts::atlassianAccount)
            + QStringLiteral(" \u2192 Security)")
                                     : QStringLiteral("Token");
    m_token = ConnectorControls::field(m_style, prompt, true, this);
    m_token->setText(m_values.token);
    connect(m_token, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.token = text;
        refresh();
    });
    layout()->addWidget(m_token);
    if (m_provider->tokenHint)
        layout()->addWidget(wrappedLabel(*m_provider->tokenHint, m_style.hint, m_style.colors[Token::muted], this));
    if (m_provider->tokenLink) {
        const QUrl link(*m_provider->tokenLink, QUrl::StrictMode);
        // An address that fails strict parsing gets no link, and the form works without it.
        if (link.isValid())
            static_cast<QVBoxLayout *>(layout())->addWidget(ConnectorControls::link(m_style, tr("Create a token"), link, this),
                                                            0, Qt::AlignLeft);
    }
    m_buttons = new FormButtons(m_style, QStringLiteral("Connect"), this);
    layout()->addWidget(m_buttons);
}

// Builds the widgets of both ways to sign in, browser and token, and leaves it to refresh() to
// show one set. Changing the place can therefore switch between them without rebuilding the form
// or losing a typed token.
void ConnectorForm::buildGitlab()
{
    TextInput *place = ConnectorControls::field(
        m_style, QStringLiteral("acme, or https://") + QLatin1String(ConnectorHosts::gitlabExample) + QStringLiteral("/acme/web"),
        false, this);
    place->setText(m_values.gitlabPlace);
    connect(place, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.gitlabPlace = text;
        refresh();
    });
    layout()->addWidget(place);
    m_token = ConnectorControls::field(m_style, QStringLiteral("Access token with the api scope"), true, this);
    m_token->setText(m_values.token);
    connect(m_token, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.token = text;
        refresh();
    });
    layout()->addWidget(m_token);
    const QFont small = m_style.hint;
    const QColor muted = m_style.colors[Token::muted];
    m_gitlabSelfHostedLine = wrappedLabel(
        tr("A personal, group or project access token with the api scope, from someone with the Maintainer role. "
           "Vantoly only reads code, and adds the webhooks itself."),
        small, muted, this);
    m_gitlabLine = wrappedLabel(
        tr("A group follows all its projects. Vantoly only reads code, and adds the webhooks itself."), small, muted, this);
    layout()->addWidget(m_gitlabSelfHostedLine);
    layout()->addWidget(m_gitlabLine);
    auto *useToken = new PushButton(m_style.textButton, tr("or use an access token"), this);
    useToken->setFont(small);
    connect(useToken, &QAbstractButton::clicked, this, [this] {
        // Nothing in the form sets this back. refresh() then shows the token field and hides this
        // button, and the choice stays in the panel's values for a form opened later.
        m_values.gitlabWithToken = true;
        refresh();
    });
    m_useToken = useToken;
    static_cast<QVBoxLayout *>(layout())->addWidget(useToken, 0, Qt::AlignLeft);
    // The title is only a start; refresh() changes it to "Connect" once a token is asked for.
    m_buttons = new FormButtons(m_style, QStringLiteral("Sign in with GitLab"), this);
    layout()->addWidget(m_buttons);
}

// This form has no token field, so m_token stays null; refresh() doesn't touch it for this id.
void ConnectorForm::buildAzdo()
{
    TextInput *project = ConnectorControls::field(
        m_style, QStringLiteral("https://") + QLatin1String(ConnectorHosts::azureDevOps) + QStringLiteral("/acme/Shop"), false,
        this);
    project->setText(m_values.azdoProject);
    connect(project, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.azdoProject = text;
        refresh();
    });
    layout()->addWidget(project);
    layout()->addWidget(wrappedLabel(
        tr("The project's address, from your browser. Vantoly follows its repos read-only, and sets up the webhooks itself."),
        m_style.hint, m_style.colors[Token::muted], this));
    m_buttons = new FormButtons(m_style, QStringLiteral("Sign in with Microsoft"), this);
    layout()->addWidget(m_buttons);
}
