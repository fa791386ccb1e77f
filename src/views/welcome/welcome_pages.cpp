// The pages of the welcome flow and the requests behind them.

#include "views/controls/rounded_frame.h"
#include "views/controls/rule.h"
#include "views/welcome/welcome_view.h"

#include "core/account/account.h"
#include "core/account/address_rules.h"
#include "core/account/initials.h"
#include "core/account/router.h"
#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "core/text/texts_p.h"
#include "views/controls/breaking_label.h"
#include "views/controls/label_p.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"
#include "views/forms/labeled.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/new_project/new_project_form.h"
#include "views/new_project/start_composer.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"
#include "views/welcome/domain_check.h"
#include "views/welcome/join_row.h"
#include "views/welcome/welcome_progress.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

using Color::Token;

namespace {

constexpr int pageSpacing = 24;
// Fills the example addresses of the invite field when the account's email yields no company
// domain.
const QString sampleDomain = QStringLiteral("company.com");

// Creates the workspace, hands its id to `made`, reloads the account, then calls `loaded`. The
// callbacks capture the view's raw `this`, so `view` is tested before each call: it reads null
// once the view is destroyed during a wait. `params` and the callbacks are taken by value because
// they must outlive the caller's frame; `account` and `router` are references and have to outlive
// the whole task. The caller drops the returned task, which a QCoro task survives.
QCoro::Task<> makeWorkspace(Account &account, Router &router, Writes::WorkspaceParams params, QPointer<WelcomeView> view,
                            std::function<void(const QString &)> made, std::function<void(const QString &)> failed,
                            std::function<void()> loaded)
{
    QString id;
    try {
        id = co_await Writes::createWorkspace(params);
    } catch (const std::exception &error) {
        // Takes back the setWelcoming(true) of createWorkspace(). It comes before the test of
        // `view` because the flag has to fall even when the view is gone.
        router.setWelcoming(false);
        if (view)
            failed(errorMessage(error));
        co_return;
    }
    // The id is handed over before the reload, so the view already knows its workspace while the
    // account loads.
    if (view)
        made(id);
    co_await account.load();
    if (view)
        loaded();
}

// The same shape as makeWorkspace(), but without the router: a failed invite leaves the flow where
// it is. `workspaceId` and `emails` are copies, so the request doesn't depend on the view's
// members while it waits.
QCoro::Task<> inviteFromWelcome(Account &account, QString workspaceId, QStringList emails, QPointer<WelcomeView> view,
                     std::function<void(const QList<Writes::Invited> &)> sent, std::function<void(const QString &)> failed,
                     std::function<void()> loaded)
{
    QList<Writes::Invited> invited;
    try {
        invited = co_await Writes::invite(workspaceId, emails, false);
    } catch (const std::exception &error) {
        if (view)
            failed(errorMessage(error));
        co_return;
    }
    // The results go to the view before the reload, so they show without waiting for it; `loaded`
    // later ends the busy state.
    if (view)
        sent(invited);
    co_await account.load();
    if (view)
        loaded();
}

void copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

// Installs a vertical layout on `owner`, which then owns it. The margins are zero so that nested
// stacks line up with the page's edges and `spacing` alone sets the gaps between the children.
QVBoxLayout *pageStack(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

//! One line of text cut in its middle to the width it gets.
class MiddleCutLabel : public QWidget
{
public:
    MiddleCutLabel(const QString &text, const QFont &font, QColor color)
        : m_text(text)
        , m_color(color)
    {
        // The font is set on the widget, not just on the painter, so that fontMetrics() gives the
        // size hints and the cut the same measure as the painted text.
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()}; }
    // A minimum width of 0 lets the layout shrink the label below its text; with the full width as
    // minimum a long text would widen the row instead of being cut.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_color);
        // The cut is worked out from the current width at each paint, so a resize needs no extra
        // handling and m_text stays whole.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
    QColor m_color;
};

//! A symbol and a text in 12-point muted type.
QWidget *tag(const Tokens &c, const QString &symbol, const QString &text)
{
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *icon = new QLabel;
    icon->setPixmap(Icon::symbol(symbol, c[Token::muted], 12).pixmap(12, 12));
    row->addWidget(icon);
    row->addWidget(styledLabel(text, Fonts::system(12), c[Token::muted]));
    return widget;
}

} // namespace

// Replaces the page with a new one for m_step. The order matters: the old page leaves the column,
// the pointers into it are cleared, the builder sets those its own page has, refresh() applies the
// state, and focus is given last. What the user typed survives because it lives in members such as
// m_name and m_emailsText, not in the widgets.
void WelcomeView::rebuild()
{
    if (m_page) {
        // Later: the old page may hold the button whose click led here.
        m_column->removeWidget(m_page);
        // Deletion waits for the event loop, and until then the old page, no longer in the layout,
        // would stay visible over the new one.
        m_page->hide();
        m_page->deleteLater();
    }
    // These point into the old page, which is about to be deleted. A builder sets only what its
    // page contains, so null afterwards means "not on this page", which refresh() and the focus
    // choice below rely on.
    m_title = nullptr;
    m_joinRows.clear();
    m_nameField = nullptr;
    m_domainCheck = nullptr;
    m_emailsField = nullptr;
    m_primary = nullptr;
    m_copyAll = nullptr;
    m_copyButtons.clear();
    m_resultsNote = nullptr;
    m_textButtons.clear();
    m_note = nullptr;
    m_noteText = nullptr;
    m_tryAgain = nullptr;
    m_composer = nullptr;

    m_progress->setStep(m_step);
    m_progress->setVisible(m_step != WelcomeStep::loading && m_step != WelcomeStep::join);
    switch (m_step) {
    case WelcomeStep::loading:
        m_page = loadingRow();
        break;
    case WelcomeStep::join:
        m_page = joinPage();
        break;
    case WelcomeStep::create:
        m_page = createPage();
        break;
    case WelcomeStep::invite:
        // The invite step has two pages: the form until m_invited is set, and the results from
        // then on.
        m_page = m_invited ? inviteResults() : invitePage();
        break;
    case WelcomeStep::project:
        m_page = projectPage();
        break;
    }
    // Index 1 is the place the old page left when it was removed above.
    m_column->insertWidget(1, m_page);
    // The builders leave busy states, button availability and the error note to refresh(). Of the
    // pages with a main button, only the invite results have no field, so the last branch below
    // serves that page.
    refresh();
    // The field of the create and invite pages takes the keyboard when the page comes on screen.
    if (m_nameField)
        m_nameField->setFocus();
    else if (m_emailsField)
        m_emailsField->setFocus();
    // Otherwise the page's main button, so that focus leaves no mark on the bar.
    else if (m_primary)
        m_primary->setFocus();
}

// Brings the widgets of the current page in line with the state, without rebuilding, so the cursor
// and focus stay put while the user types. It runs on edits and at the start and end of requests;
// callers change the members first and then call it.
void WelcomeView::refresh()
{
    for (JoinRow *row : std::as_const(m_joinRows)) {
        row->setJoining(m_joining);
        // After setJoining(), so that this disabling has the last word on the button.
        if (m_joinedUnloaded || m_reloading)
            row->joinButton()->setEnabled(false);
    }
    if (m_note) {
        m_note->setVisible(m_failure.has_value());
        m_noteText->setText(m_failure.value_or(QString()));
        // "Try again" runs reloadAfterJoin(), so it belongs to that case alone. A failed create or
        // invite is repeated with the page's main button, which is enabled again once m_busy
        // falls.
        m_tryAgain->setVisible(m_joinedUnloaded);
        m_tryAgain->setEnabled(!m_reloading);
    }
    if (m_primary && m_step == WelcomeStep::create) {
        m_primary->setBusy(m_busy);
        m_primary->setTrailingIcon(m_busy ? QIcon()
                                          : Icon::symbol(QStringLiteral("arrow.right"), m_styles.colors[Token::onBrand], 13));
        // The same trimmed name that createWorkspace() tests: a name of spaces only keeps the
        // button disabled.
        m_primary->setEnabled(!m_busy && !Texts::trimmedHorizontally(shownName()).isEmpty());
    }
    // With results present, m_primary is the "Continue" button, which must keep its label and stay
    // enabled.
    if (m_primary && m_step == WelcomeStep::invite && !m_invited) {
        // The label follows the parsed addresses: none gives "Invite" and a disabled button, one
        // gives "Invite 1 person", three give "Invite 3 people".
        const qsizetype count = emails().size();
        m_primary->setText(count == 0 ? tr("Invite") : count == 1 ? tr("Invite %1 person").arg(count)
                                                                  : tr("Invite %1 people").arg(count));
        // The new label has another width, so the layout has to ask for the size hint again.
        m_primary->updateGeometry();
        m_primary->setBusy(m_busy);
        m_primary->setEnabled(!m_busy && count > 0);
    }
    refreshPreview();
}

QWidget *WelcomeView::heading(const QString &title, const QString &subtitle)
{
    const Tokens &c = m_styles.colors;
    auto *widget = new QWidget;
    QVBoxLayout *layout = pageStack(widget, 8);
    // The first name in it may be one long word: it breaks rather than widen the column.
    m_title = new BreakingLabel(title);
    dressLabel(m_title, Fonts::system(30, QFont::DemiBold, -0.9), c[Token::ink]);
    QLabel *sub = styledLabel(subtitle, Fonts::system(14.5), c[Token::text2]);
    sub->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(sub);
    return widget;
}

// Makes a ruled link and records it in m_textButtons, which rebuild() empties along with the page.
// The button has no parent yet, so the caller must add it to a layout, which then gives it one.
QAbstractButton *WelcomeView::link(const QString &title, std::function<void()> action)
{
    auto *button = new LinkButton(m_styles.ruledLink, title);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    m_textButtons.append(button);
    return button;
}

// Builds the note without a text; refresh() fills it from m_failure and hides it while there is no
// failure. The parts are kept in single members, so a page may hold one note at most.
QWidget *WelcomeView::errorNote()
{
    const Tokens &c = m_styles.colors;
    m_note = new RoundedFrame({Color::faded(c[Token::stRed], 0.1), Color::faded(c[Token::stRed], 0.3), 8});
    auto *row = new QHBoxLayout(m_note);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    m_noteText = styledLabel(QString(), Fonts::system(13), c[Token::ink]);
    m_noteText->setWordWrap(true);
    row->addWidget(m_noteText, 1);
    m_tryAgain = link(tr("Try again"), [this] { reloadAfterJoin(); });
    row->addWidget(m_tryAgain, 0, Qt::AlignVCenter);
    return m_note;
}

QWidget *WelcomeView::loadingRow()
{
    const Tokens &c = m_styles.colors;
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new Spinner(m_styles.state.waitingSpinner, 14));
    row->addWidget(styledLabel(tr("Getting things ready…"), Fonts::system(14), c[Token::muted]));
    row->addStretch(1);
    return widget;
}

// Builds one row per entry of m_joinable, in that order, and keeps the rows in m_joinRows so that
// refresh() can show progress on them. The greeting drops the name when the account has no person
// to show.
QWidget *WelcomeView::joinPage()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = pageStack(page, pageSpacing);
    const std::optional<Person> me = m_account.me();
    layout->addWidget(heading(me ? tr("Welcome, %1. Your team is here.").arg(me->first()) : tr("Welcome. Your team is here."),
                              tr("Join to see their projects and work with Vantoly alongside them.")));
    auto *rows = new QWidget;
    QVBoxLayout *rowsLayout = pageStack(rows, 10);
    for (const People::Joinable &workspace : std::as_const(m_joinable)) {
        auto *row = new JoinRow(m_styles, m_images, workspace, m_account.email());
        connect(row, &JoinRow::joinClicked, this, &WelcomeView::join);
        rowsLayout->addWidget(row);
        m_joinRows.append(row);
    }
    layout->addWidget(rows);
    layout->addWidget(errorNote());
    layout->addWidget(link(tr("Or create a new workspace"), [this] { setStep(WelcomeStep::create); }));
    return page;
}

QWidget *WelcomeView::createPage()
{
    const Tokens &c = m_styles.colors;
    auto *page = new QWidget;
    QVBoxLayout *layout = pageStack(page, pageSpacing);
    const std::optional<Person> me = m_account.me();
    layout->addWidget(heading(me ? tr("Welcome, %1. Name your workspace.").arg(me->first()) : tr("Name your workspace"),
                              tr("Usually your company or team. Its projects, people and connected tools live here. "
                                 "You can rename it later.")));
    m_nameField = new TextInput(m_styles.input);
    m_nameField->setFont(Fonts::system(17));
    m_nameField->setPlaceholderText(tr("Acme"));
    // Prefilled before the connection below, so coming back to this page shows the name again.
    m_nameField->setText(shownName());
    // textEdited reports the user's typing only, not setText(), so a prefilled name isn't stored
    // in m_name as if it had been typed.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_name = text;
        refresh();
    });
    connect(m_nameField, &QLineEdit::returnPressed, this, &WelcomeView::createWorkspace);
    layout->addWidget(new Labeled(m_styles.labeled, tr("Workspace name"), std::nullopt, m_nameField));

    // The choice is offered only when the email has a company domain; createWorkspace() makes the
    // same test before it sends the choice.
    if (const std::optional<QString> domain = People::companyDomain(m_account.email())) {
        auto *check = new DomainCheck(c, *domain);
        // Set before the connection, from a member that outlives the page, so the choice survives
        // a move to the join page and back.
        check->setChecked(m_openToDomain);
        connect(check, &QAbstractButton::toggled, this, [this](bool on) { m_openToDomain = on; });
        m_domainCheck = check;
        layout->addWidget(check);
    }
    layout->addWidget(errorNote());
    m_primary = new PushButton(m_styles.lime, tr("Create workspace"));
    m_primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_primary, &QAbstractButton::clicked, this, &WelcomeView::createWorkspace);
    layout->addWidget(m_primary);
    if (!m_joinable.isEmpty())
        layout->addWidget(link(tr("Back to your invitations"), [this] { setStep(WelcomeStep::join); }));
    return page;
}

// Starts the request for both the button and the Enter key. Enter in the field isn't stopped by a
// disabled button, so the name and m_busy are tested here again.
void WelcomeView::createWorkspace()
{
    const QString name = Texts::trimmedHorizontally(shownName());
    if (name.isEmpty() || m_busy)
        return;
    m_busy = true;
    m_failure.reset();
    // Raised before the request starts. makeWorkspace() lowers it when creation fails, and "Look
    // around first" on the last page lowers it at the end.
    m_router.setWelcoming(true);
    // Without a company domain no check box was shown, so false is sent whatever m_openToDomain
    // holds.
    const bool byDomain = People::companyDomain(m_account.email()) ? m_openToDomain : false;
    refresh();
    // The id is stored as soon as the workspace exists, but created() waits for the account to
    // load, so the button stays busy through both.
    makeWorkspace(
        m_account, m_router, {name, byDomain}, this, [this](const QString &id) { m_workspaceId = id; },
        [this](const QString &failure) { createFailed(failure); }, [this] { created(); });
}

// Stays on the same page: the failure shows in its note, and the name is kept for another attempt.
void WelcomeView::createFailed(const QString &failure)
{
    m_failure = failure;
    m_busy = false;
    refresh();
}

void WelcomeView::created()
{
    // The invite page uses the same flag; left set, it would open busy and sendInvites() would
    // return at once.
    m_busy = false;
    setStep(WelcomeStep::invite);
}

QWidget *WelcomeView::invitePage()
{
    const Tokens &c = m_styles.colors;
    auto *page = new QWidget;
    QVBoxLayout *layout = pageStack(page, pageSpacing);
    layout->addWidget(heading(tr("Invite your team"), tr("Vantoly works best with the people who decide: product, tech, "
                                                         "design, QA. You can invite more any time.")));
    auto *field = new QWidget;
    QVBoxLayout *fieldLayout = pageStack(field, 6);
    m_emailsField = new TextArea(m_styles.area);
    m_emailsField->setLineRange(4, 8);
    const QString domain = People::companyDomain(m_account.email()).value_or(sampleDomain);
    // A single arg() replaces both %1, so one domain completes both example addresses.
    m_emailsField->setPlaceholderText(tr("ana@%1, ben@%1").arg(domain));
    // Filled before the connection below: unlike textEdited of a line edit, textChanged also fires
    // for text set by code, and refresh() would then run on a half-built page.
    m_emailsField->setPlainText(m_emailsText);
    connect(m_emailsField, &QPlainTextEdit::textChanged, this, [this] {
        m_emailsText = m_emailsField->toPlainText();
        refresh();
    });
    fieldLayout->addWidget(m_emailsField);
    fieldLayout->addWidget(styledLabel(tr("Paste a list; commas, spaces or new lines all work."), Fonts::system(12),
                                       c[Token::muted]));
    layout->addWidget(new Labeled(m_styles.labeled, tr("Emails"), std::nullopt, field));
    layout->addWidget(errorNote());

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    m_primary = new PushButton(m_styles.lime, tr("Invite"));
    connect(m_primary, &QAbstractButton::clicked, this, &WelcomeView::sendInvites);
    buttons->addWidget(m_primary);
    auto *skip = new LinkButton(m_styles.textLink, tr("Skip for now"));
    connect(skip, &QAbstractButton::clicked, this, [this] { setStep(WelcomeStep::project); });
    m_textButtons.append(skip);
    buttons->addWidget(skip);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

void WelcomeView::sendInvites()
{
    const QStringList addresses = emails();
    // The test of m_workspaceId is what allows it to be dereferenced below.
    if (!m_workspaceId || addresses.isEmpty() || m_busy)
        return;
    m_busy = true;
    m_failure.reset();
    refresh();
    inviteFromWelcome(
        m_account, *m_workspaceId, addresses, this,
        [this](const QList<Writes::Invited> &invited) { invitesSent(invited); },
        [this](const QString &failure) { inviteFailed(failure); },
        [this] {
            // Cleared only after the account has reloaded; by then the results page has replaced
            // the form.
            m_busy = false;
            refresh();
        });
}

void WelcomeView::inviteFailed(const QString &failure)
{
    m_failure = failure;
    m_busy = false;
    refresh();
}

// The step stays the same and only its page changes, so this rebuilds directly instead of calling
// setStep().
void WelcomeView::invitesSent(const QList<Writes::Invited> &invited)
{
    m_invited = invited;
    rebuild();
}

// Lists what became of each invitation; m_invited must be set. A person with a link gets "Copy
// link", preceded by "Emailed" if the mail went out; one without a link is marked "Already in".
// While building the rows it collects the links for "Copy all links" and notes whether someone
// with a link wasn't emailed, which picks the text below the list.
QWidget *WelcomeView::inviteResults()
{
    const Tokens &c = m_styles.colors;
    auto *page = new QWidget;
    QVBoxLayout *layout = pageStack(page, pageSpacing);
    layout->addWidget(heading(tr("Invite your team"), tr("Vantoly works best with the people who decide: product, tech, "
                                                         "design, QA. You can invite more any time.")));
    auto *list = new RoundedFrame({{}, c[Token::lineStrong], 12});
    QVBoxLayout *rows = pageStack(list, 0);
    QStringList links;
    bool unsent = false;
    for (qsizetype i = 0; i < m_invited->size(); ++i) {
        const Writes::Invited &invited = m_invited->at(i);
        if (i > 0) {
            rows->addWidget(new Rule({c[Token::line]}));
        }
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        auto *circle = new RoundedFrame({c[Token::active], c[Token::active], 14});
        circle->setFixedSize(28, 28);
        auto *monogram = new QVBoxLayout(circle);
        monogram->setContentsMargins(0, 0, 0, 0);
        QLabel *letters = styledLabel(People::leading(invited.email, 2).toUpper(), Fonts::system(10, QFont::DemiBold),
                                      c[Token::ink]);
        letters->setAlignment(Qt::AlignCenter);
        monogram->addWidget(letters);
        line->addWidget(circle);
        // The stretch gives the address all the width the other parts leave. Cutting in the middle
        // keeps both its start and the end of its domain readable.
        line->addWidget(new MiddleCutLabel(invited.email, Fonts::system(13.5), c[Token::ink]), 1);
        line->addSpacing(4);
        if (invited.emailed)
            line->addWidget(tag(c, QStringLiteral("envelope"), tr("Emailed")));
        // Stays null for a person without a link and is appended all the same, so that
        // m_copyButtons has one entry per row and its indexes match m_invited.
        QAbstractButton *copyButton = nullptr;
        if (!invited.link) {
            line->addWidget(tag(c, QStringLiteral("checkmark"), tr("Already in")));
        } else {
            auto *button = new LinkButton(m_styles.smallLink, tr("Copy link"));
            button->setSymbol(QStringLiteral("doc.on.doc"));
            // Captured by value below, because `invited` refers into m_invited and the click comes
            // long after this loop.
            const QString address = invited.link->toString();
            connect(button, &QAbstractButton::clicked, this, [address] { copy(address); });
            line->addWidget(button);
            copyButton = button;
            links.append(invited.email + QStringLiteral(": ") + address);
            // Stays true once set. People without a link don't count, as there is nothing to send
            // them.
            unsent = unsent || !invited.emailed;
        }
        m_copyButtons.append(copyButton);
        rows->addWidget(row);
    }
    layout->addWidget(list);

    m_resultsNote = styledLabel(
        unsent ? tr("Vantoly couldn't email everyone: send those people their link, in Slack or wherever your team "
                    "talks. They also see the invitation when they sign up with that email.")
               : tr("Vantoly emailed each person their link. They also see the invitation when they sign up with that "
                    "email."),
        Fonts::system(12.5), c[Token::muted]);
    m_resultsNote->setWordWrap(true);
    layout->addWidget(m_resultsNote);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_primary = new PushButton(m_styles.lime, tr("Continue"));
    m_primary->setTrailingIcon(Icon::symbol(QStringLiteral("arrow.right"), c[Token::onBrand], 13));
    connect(m_primary, &QAbstractButton::clicked, this, [this] { setStep(WelcomeStep::project); });
    buttons->addWidget(m_primary);
    // A single link already has its own button in the row, so this one starts at two and m_copyAll
    // otherwise stays null.
    if (links.size() >= 2) {
        m_copyAll = new PushButton(m_styles.quiet, tr("Copy all links"));
        m_copyAll->setIcon(Icon::symbol(QStringLiteral("doc.on.doc"), c[Token::ink], 13));
        m_copyAll->setIconSize(QSize(13, 13));
        const QString all = links.join(QLatin1Char('\n'));
        connect(m_copyAll, &QAbstractButton::clicked, this, [all] { copy(all); });
        buttons->addWidget(m_copyAll);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

// While m_setUp is set a further request does nothing, so a second form isn't opened over the
// first.
void WelcomeView::setUpProject()
{
    if (m_setUp)
        return;
    m_setUp = new NewProjectForm(m_styles, m_account, m_router, m_images, m_workspaceId, this);
    // Closing the form deletes it at that point instead of leaving it to its parent, the view.
    m_setUp->setAttribute(Qt::WA_DeleteOnClose);
    m_setUp->open();
}

// The last page of the flow. It sets neither a field nor m_primary, so rebuild() gives no focus
// here. "Look around first" ends the flow through the router rather than through another step.
QWidget *WelcomeView::projectPage()
{
    const Tokens &c = m_styles.colors;
    auto *page = new QWidget;
    QVBoxLayout *layout = pageStack(page, pageSpacing);
    layout->addWidget(heading(tr("Start your first project"),
                              tr("Describe what you're building. Ask Vantoly for the brief, and each doc after it (PRD, "
                                 "UX, architecture, stories) builds on the one before. Your team approves every step.")));
    auto *composer = new StartComposer(m_styles, m_account, m_router, m_workspaceId);
    connect(composer, &StartComposer::setUp, this, &WelcomeView::setUpProject);
    m_composer = composer;
    layout->addWidget(composer);
    auto *around = new LinkButton(m_styles.textLink, tr("Look around first"));
    connect(around, &QAbstractButton::clicked, this, [this] { m_router.setWelcoming(false); });
    m_textButtons.append(around);
    layout->addWidget(around);
    return page;
}
