/*
 * Shows the tools that can be connected as cards, one or two to a row, and carries out the
 * connecting. The picture follows from a few members: the open form, the running connection, the
 * tools already added, the note and whether the panel is narrow. Methods change these and then
 * call rebuild(), which compares each card's state string with the one it was built for and
 * replaces the cards that differ. connectTo() is a coroutine that waits for the new connector and
 * ends with an error note, a sign-in in the browser or the connected() signal.
 */
#include "views/connectors/add_connector.h"

#include "core/backend/backend.h"
#include "core/backend/error_text.h"
#include "core/connectors/project_connectors.h"
#include "views/connectors/connector_controls.h"
#include "views/connectors/connector_style.h"
#include "views/connectors/tight_label.h"
#include "views/connectors/tool_tile.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/scroll_into_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

using Color::Token;

AddConnector::AddConnector(const ConnectorStyle &style, ProjectConnectors &connectors, QString returnTo, bool personal,
                           QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_connectors(&connectors)
    , m_returnTo(std::move(returnTo))
    , m_personal(personal)
    , m_noteLabel(wrappedLabel({}, style.note, style.colors[Token::text2], this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    QLabel *heading = wrappedLabel(personal ? tr("Just for you") : tr("Connect a tool for the team"),
                                              style.heading, style.colors[Token::ink], this);
    layout->addWidget(heading);
    if (personal) {
        QLabel *only = wrappedLabel(tr("Only you see these, and Vantoly uses them only when you ask."),
                                               style.detail, style.colors[Token::muted], this);
        // The negative spacing pulls the line closer to the heading than the layout's usual 12.
        layout->addSpacing(-8);
        layout->addWidget(only);
    }
    layout->addWidget(m_noteLabel);
    m_noteLabel->hide();
    m_cards = new QWidget(this);
    auto *grid = new QVBoxLayout(m_cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    layout->addWidget(m_cards);
    // The first build assumes the initial m_single; resizeEvent() builds again if the real width
    // calls for the other layout.
    rebuild();
}

AddConnector::~AddConnector()
{
    // A typed token lives only as long as its panel.
    m_values.token.fill(u' ');
    m_values.token.clear();
}

// Keeps the order of the provider table. The custom server comes last and is offered to the team
// only.
QStringList AddConnector::offered(bool personal)
{
    QStringList ids;
    for (const ConnectorProvider &provider : ConnectorProvider::all()) {
        if (provider.personal == personal)
            ids.append(provider.id);
    }
    if (!personal)
        ids.append(QStringLiteral("custom"));
    return ids;
}

// Pairs the ids up, but gives the open form a row to itself. With a, b, c, d and the form on b, a
// is flushed alone, b follows alone, and c and d share a row: [a] [b] [c, d]. With single set,
// each id gets its own row.
QList<QStringList> AddConnector::rows(const QStringList &ids, const std::optional<QString> &form, bool single)
{
    QList<QStringList> result;
    QStringList current;
    for (const QString &id : ids) {
        if (form && *form == id) {
            // The half-filled row has to go out first, or the card before the form would end up
            // after it. The exchange also leaves current empty for the next pair.
            if (!current.isEmpty())
                result.append(std::exchange(current, {}));
            result.append({id});
            continue;
        }
        current.append(id);
        if (single || current.size() == 2)
            result.append(std::exchange(current, {}));
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// The order of the tests matters: a personal provider gets its wording whatever its sign-in
// method, and the ids named here are settled before the general rule by method.
QString AddConnector::mainTitle(const ConnectorProvider &provider)
{
    if (provider.personal)
        return QStringLiteral("Add for me");
    if (provider.id == QLatin1String("github"))
        return QStringLiteral("Install on GitHub");
    if (provider.id == QLatin1String("azdo") || provider.id == QLatin1String("gitlab"))
        return QStringLiteral("Connect");
    if (provider.auth == ConnectorProvider::Auth::OAuth)
        return QStringLiteral("Sign in with ") + provider.by;
    return QStringLiteral("Add token");
}

// True when the card's main button can connect with no further input; for the others it opens the
// form first.
bool AddConnector::addsAtOnce(const ConnectorProvider &provider)
{
    return provider.auth == ConnectorProvider::Auth::OAuth || provider.id == QLatin1String("github") || provider.personal;
}

void AddConnector::setAdded(const QHash<QString, QString> &added)
{
    // Callers may pass the same table again at no cost; only a real difference leads to a rebuild.
    if (m_added == added)
        return;
    m_added = added;
    rebuild();
}

void AddConnector::openForm(const QString &id)
{
    m_form = id;
    // A token typed for one tool must not turn up in the form of the next.
    m_values.token.clear();
    m_note.reset();
    rebuild();
    // The form takes the keyboard, scrolled into view once laid out.
    auto *form = findChild<ConnectorForm *>(QStringLiteral("form"));
    QLineEdit *field = form ? form->findChild<QLineEdit *>() : nullptr;
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    // The field is also the timer's context, so the call is dropped if the field is deleted before
    // the event loop gets to it.
    QTimer::singleShot(0, field, [field] { scrollIntoView(field); });
}

// Provider and extra are taken by value because they are needed after the wait, when the caller's
// objects may no longer exist.
QCoro::Task<> AddConnector::connectTo(QString provider, QJsonObject extra)
{
    // Taken before the first wait; afterwards no member may be touched until this pointer has been
    // tested.
    QPointer<AddConnector> self(this);
    m_busy = provider;
    m_note.reset();
    // Shows the busy state before the wait begins. An open form's card survives this, since its
    // state string stays the same.
    rebuild();
    std::optional<ProjectConnectors::Added> added;
    QString failure;
    try {
        if (!m_connectors)
            co_return;
        added = co_await m_connectors->add(provider, m_returnTo, extra);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The panel may have closed while the connection was being made.
    if (!self)
        co_return;
    // Empty when add() threw. m_form and the typed values are left alone, so the user can correct
    // them and try again.
    if (!added) {
        m_note = tr("Couldn't connect: %1").arg(failure);
        m_noteIsError = true;
    } else {
        const QUrl address(added->authorizeUrl.value_or(QString()), QUrl::StrictMode);
        // No address gives an empty, invalid QUrl and falls through to the next branch. Scheme and
        // host are both required, so a relative address is not opened either.
        if (address.isValid() && !address.scheme().isEmpty() && !address.host().isEmpty()) {
            ConnectorControls::openWebAddress(address);
            m_note = tr("Finish signing in in your browser. The connector turns connected above by itself.");
            m_noteIsError = false;
            m_form.reset();
            // The token has gone to the site; it stays on this machine no longer than needed.
            m_values.token.clear();
        } else if (const std::optional<QString> failed = unfinished(added->id)) {
            // Recorded but not working: not a finished connection, so the form stays for another try.
            m_note = *failed;
            m_noteIsError = true;
        } else {
            m_form.reset();
            m_values.token.clear();
            m_values.email.clear();
            m_busy.reset();
            rebuild();
            // Emitted last, with the state already settled and no member used afterwards, so a
            // listener may close the panel in response.
            Q_EMIT connected();
            co_return;
        }
    }
    m_busy.reset();
    rebuild();
}

// Gives the text to show when the connector was recorded but is in neither the connected nor the
// pending state. Without an id, without a loaded list or when the id isn't in it, nothing is known
// to be wrong and the result is empty.
std::optional<QString> AddConnector::unfinished(const std::optional<QString> &id) const
{
    if (!id || !m_connectors || !m_connectors->list())
        return std::nullopt;
    for (const Connector &c : *m_connectors->list()) {
        if (c.id != *id)
            continue;
        if (c.status == QLatin1String("connected") || c.status == QLatin1String("pending"))
            return std::nullopt;
        return c.error.value_or(tr("Not working"));
    }
    return std::nullopt;
}

void AddConnector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool single = width() < singleBelow;
    // Only crossing the singleBelow width changes the layout; other resizes leave the cards in
    // peace.
    if (single == m_single)
        return;
    m_single = single;
    rebuild();
}

// The string stands for the look of a card: rebuild() keeps the old widget while it is equal.
// Anything new that changes how a card is drawn has to show up here, or the outdated card stays on
// screen.
QString AddConnector::cardState(const QString &id) const
{
    // An open form follows the busy state by itself.
    if (m_form == id)
        return QStringLiteral("form");
    const auto added = m_added.constFind(id);
    // The custom card has no provider and no added look, so an entry for it must not alter its
    // state.
    if (added != m_added.cend() && ConnectorProvider::of(id))
        return QStringLiteral("added:") + *added;
    if (!m_busy)
        return QStringLiteral("idle");
    // While github is connecting, its card is "busy" and an idle gitlab card becomes "waiting",
    // because its button has to be disabled; both are built again when m_busy is reset.
    return *m_busy == id ? QStringLiteral("busy") : QStringLiteral("waiting");
}

void AddConnector::rebuild()
{
    m_noteLabel->setVisible(m_note.has_value());
    m_noteLabel->setText(m_note.value_or(QString()));
    dressLabel(m_noteLabel, m_noteLabel->font(), m_style.colors[m_noteIsError ? Token::stRed : Token::text2]);

    // The rows are laid out anew; the cards themselves stay where their look is unchanged.
    auto *grid = static_cast<QVBoxLayout *>(m_cards->layout());
    // Deleting layout items does not delete the widgets they hold. The cards remain children of
    // m_cards and can be placed again below.
    while (QLayoutItem *item = grid->takeAt(0)) {
        if (QLayout *line = item->layout()) {
            while (QLayoutItem *inner = line->takeAt(0))
                delete inner;
        }
        delete item;
    }
    QHash<QString, std::pair<QWidget *, QString>> kept;
    m_rows = rows(offered(m_personal), m_form, m_single);
    for (const QStringList &row : std::as_const(m_rows)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        for (const QString &id : row) {
            const QString state = cardState(id);
            QWidget *widget = nullptr;
            const auto old = m_cardOf.constFind(id);
            if (old != m_cardOf.cend() && old->second == state) {
                widget = old->first;
            } else {
                widget = card(id);
                // Qt does not show a widget by itself when it is created under a parent already on
                // screen.
                widget->show();
            }
            // The busy state is passed to the form directly and not through a new card, so the
            // typed text and the focus survive a connection attempt.
            if (auto *form = widget->findChild<ConnectorForm *>())
                form->setBusy(m_busy == form->formId());
            kept.insert(id, {widget, state});
            line->addWidget(widget, 1);
        }
        // A lone card in the two-column layout keeps half the width, as the stretch weighs as much
        // as the card. An open form and the single column use the full width.
        if (row.size() == 1 && m_form != row.first() && !m_single)
            line->addStretch(1);
        grid->addLayout(line);
    }
    // Removes cards whose id is no longer offered as well as those replaced above: a missing id
    // yields a null pointer, which never equals the old card. Hiding comes first because the
    // widget lives on until the event loop deletes it.
    for (auto it = m_cardOf.cbegin(); it != m_cardOf.cend(); ++it) {
        if (kept.value(it.key()).first == it->first)
            continue;
        // Later: the click that asked for this may come from a button of the old card.
        it->first->hide();
        it->first->deleteLater();
    }
    // Replaced only now, since the loops above still compare against the previous cards.
    m_cardOf = std::move(kept);
}

QWidget *AddConnector::card(const QString &id)
{
    const ConnectorProvider *provider = ConnectorProvider::of(id);
    if (!provider)
        return customCard();
    auto *card = new RoundedFrame({{}, m_style.colors[Token::lineStrong]}, m_cards);
    card->setObjectName(id);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ToolTile(provider->brand, 32, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedLabel(provider->name, m_style.cardTitle, m_style.colors[Token::ink], card));
    texts->addWidget(wrappedLabel(provider->blurb, m_style.detail, m_style.colors[Token::muted], card));
    if (provider->guide) {
        auto *guide = new PushButton(m_style.textButton, tr("How to connect"), card);
        guide->setFont(m_style.hint);
        const QUrl address = Backend::withPath(Backend::site(), QStringLiteral("guides/") + *provider->guide);
        connect(guide, &QAbstractButton::clicked, guide, [address] { ConnectorControls::openWebAddress(address); });
        texts->addWidget(guide, 0, Qt::AlignLeft);
    }
    header->addLayout(texts, 1);
    layout->addLayout(header);
    layout->addStretch(1);

    // The same precedence as in cardState(): form, then added, then the buttons. If the two orders
    // differed, a card could be kept under a state it doesn't show.
    if (m_form == id) {
        addForm(layout, provider);
        return card;
    }
    const auto added = m_added.constFind(id);
    if (added != m_added.cend()) {
        // Any status other than connected gets the hint to sign in above.
        const bool connected = *added == QLatin1String("connected");
        layout->addWidget(new TightLabel(connected ? QStringLiteral("checkmark") : QStringLiteral("arrow.up"),
                                         connected ? tr("Connected") : tr("Added above: sign in to finish"),
                                         m_style.detail, m_style.colors[Token::muted], m_style.colors[Token::muted], card));
        return card;
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *main = new PushButton(m_style.small, mainTitle(*provider), card);
    main->setObjectName(QStringLiteral("main"));
    main->setBusy(m_busy == id);
    // One connection at a time: m_busy disables the main button of each provider card, not just
    // that of the tool being connected.
    main->setEnabled(!m_busy);
    const bool atOnce = addsAtOnce(*provider);
    connect(main, &QAbstractButton::clicked, this, [this, id, atOnce] {
        if (atOnce)
            connectTo(id, {});
        else
            openForm(id);
    });
    buttons->addWidget(main);
    // Atlassian has a second way in, through the form, whatever its main button does.
    if (id == QLatin1String("atlassian")) {
        auto *token = new PushButton(m_style.textButton, tr("or use an API token"), card);
        token->setFont(m_style.hint);
        connect(token, &QAbstractButton::clicked, this, [this, id] { openForm(id); });
        buttons->addWidget(token);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

QWidget *AddConnector::customCard()
{
    auto *card = new RoundedFrame({{}, m_style.colors[Token::lineStrong], 8, 1, {4, 3}}, m_cards);
    card->setObjectName(QStringLiteral("custom"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ToolTile(QStringLiteral("mcp"), 32, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrappedLabel(tr("Another MCP server"), m_style.cardTitle,
                                             m_style.colors[Token::ink], card));
    texts->addWidget(wrappedLabel(
        tr("Any tool with a remote MCP server: your own APIs, a docs search, an internal system."), m_style.detail,
        m_style.colors[Token::muted], card));
    header->addLayout(texts, 1);
    layout->addLayout(header);
    layout->addStretch(1);
    // A null provider tells the form that it is for the custom server.
    if (m_form == QLatin1String("custom")) {
        addForm(layout, nullptr);
        return card;
    }
    auto *add = new PushButton(m_style.small, QStringLiteral("Add a server"), card);
    add->setObjectName(QStringLiteral("main"));
    add->setEnabled(!m_busy);
    // Goes through the form first, unlike provider cards that can connect at once.
    connect(add, &QAbstractButton::clicked, this, [this] { openForm(QStringLiteral("custom")); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    return card;
}

void AddConnector::addForm(QVBoxLayout *layout, const ConnectorProvider *provider)
{
    auto *form = new ConnectorForm(m_style, provider, m_values, layout->parentWidget());
    form->setObjectName(QStringLiteral("form"));
    // Queued so that the form has finished emitting before rebuild() takes its card away.
    connect(form, &ConnectorForm::cancelled, this, [this] {
        m_form.reset();
        rebuild();
    }, Qt::QueuedConnection);
    // A direct call is fine here: m_form is still set, so the rebuild at the start of connectTo()
    // keeps this form.
    connect(form, &ConnectorForm::connectRequested, this,
            [this](const QString &provider, const QJsonObject &extra) { connectTo(provider, extra); });
    layout->addWidget(form);
}
