/*
 * Takes a list of addresses and a role, invites them all in one request and then shows one row per
 * result in the same dialog. send() starts inviteFromForm(), a coroutine that sends the request,
 * reloads the account and reports to finish() if the form still exists. finish() shows an error
 * and leaves the form open for another try, or swaps the input for the results. Whether m_results
 * is empty tells the two stages apart, for send() and for the Return key.
 */
#include "views/people/invite_form.h"

#include "core/account/account.h"
#include "core/account/address_rules.h"
#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "views/controls/choice_card.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/layouts/proportional_columns.h"
#include "views/people/share_link.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>

using Color::Token;

namespace {

constexpr int inviteFormWidth = 600;

// The arguments are copied, except the account, which must outlive the task. done may hold a bare
// pointer to the form, since it is called only while form is still set.
QCoro::Task<> inviteFromForm(Account &account, QString workspaceId, QStringList emails, bool admin, QPointer<InviteForm> form,
                     std::function<void(const QList<Writes::Invited> &, const QString &)> done)
{
    QList<Writes::Invited> results;
    QString failure;
    try {
        results = co_await Writes::invite(workspaceId, emails, admin);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Reloads even when the form was closed meanwhile, so the account catches up with the invites;
    // an open form stays busy until this ends.
    if (failure.isEmpty())
        co_await account.load();
    if (form)
        done(results, failure);
}

} // namespace

InviteForm::InviteForm(const Styles &styles, Account &account, const Workspace &workspace, QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_account(account)
    , m_workspace(workspace)
    , m_sheet(new Sheet(styles.sheet, tr("Invite people to %1").arg(workspace.name),
                        tr("They join the workspace; add them to projects from each project's members."), inviteFormWidth))
    , m_input(new QWidget)
    , m_resultsBox(new QFrame)
    , m_emails(new TextArea(styles.area))
    , m_member(new ChoiceCard(styles.colors, QStringLiteral("person"), tr("Member"),
                            tr("Works in the projects they're added to.")))
    , m_adminCard(new ChoiceCard(styles.colors, QStringLiteral("person.badge.key"), tr("Admin"),
                               tr("Also invites people and manages the workspace.")))
    , m_error(plainLabel(QString()))
    , m_cancel(new PushButton(styles.quiet, tr("Cancel")))
    , m_invite(new PushButton(styles.lime, inviteLabel(0)))
    , m_done(new PushButton(styles.lime, tr("Done")))
{
    setWindowTitle(m_sheet->title());
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    auto *fields = new QVBoxLayout(m_input);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(18);
    m_emails->setLineRange(3, 6);
    m_emails->setPlaceholderText(tr("ana@northwind.com, ben@northwind.com"));
    fields->addWidget(new Labeled(styles.labeled, tr("Emails"), tr("· separate with commas or new lines"), m_emails));
    auto *cards = new QWidget;
    auto *columns = new ProportionalColumns({1, 1}, 8, 440, true, cards);
    columns->addWidget(m_member);
    columns->addWidget(m_adminCard);
    fields->addWidget(new Labeled(styles.labeled, tr("As"), std::nullopt, cards));
    m_sheet->addContent(m_input);
    // The style sheet in showResults() selects by this name, so the border goes to the box and not
    // to the widgets inside it.
    m_resultsBox->setObjectName(QStringLiteral("results"));
    m_resultsBox->hide();
    m_sheet->addContent(m_resultsBox);

    m_error->setWordWrap(true);
    dressLabel(m_error, Fonts::system(13), styles.colors[Token::stRed]);
    m_error->hide();
    m_sheet->addContent(m_error);

    m_sheet->addAction(m_cancel);
    m_sheet->addAction(m_invite);
    m_sheet->addAction(m_done);
    m_done->hide();
    m_member->setOn(true);
    // Both cards go through setAdmin(), which sets the pair together, so one of them is on at a
    // time.
    connect(m_member, &QAbstractButton::clicked, this, [this] { setAdmin(false); });
    connect(m_adminCard, &QAbstractButton::clicked, this, [this] { setAdmin(true); });
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_invite, &QAbstractButton::clicked, this, &InviteForm::send);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_emails, &TextArea::textChanged, this, &InviteForm::refreshButton);
    refreshButton();
}

QStringList InviteForm::list() const
{
    // The button's count and the addresses sent both come from here, so they cannot disagree.
    return People::inviteList(m_emails->toPlainText());
}

QString InviteForm::note(const Writes::Invited &invited, const QString &workspaceName)
{
    if (invited.status == QLatin1String("added"))
        return tr("Added.");
    if (invited.status == QLatin1String("member"))
        return tr("Already in %1.").arg(workspaceName);
    // Any status other than the two above counts as an invite: with emailed false the sentence
    // points to the link instead.
    return invited.emailed ? tr("Invite emailed. They join from the link in it.") : tr("Couldn't email the invite. Share the link.");
}

QString InviteForm::inviteLabel(qsizetype count)
{
    // 0 and 1 give "Invite", 3 gives "Invite 3 people".
    return count < 2 ? tr("Invite") : tr("Invite %1 people").arg(count);
}

QString InviteForm::error() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void InviteForm::setAdmin(bool admin)
{
    m_admin = admin;
    m_member->setOn(!admin);
    m_adminCard->setOn(admin);
}

void InviteForm::refreshButton()
{
    const qsizetype count = list().size();
    m_invite->setText(inviteLabel(count));
    // Typing while a request runs must not enable the button, so the busy flag counts too.
    m_invite->setEnabled(count > 0 && !m_busy);
    m_invite->updateGeometry();
}

void InviteForm::send()
{
    // Return gets here whatever the button's state, so the same checks are made again. Results
    // already in mean the invites went out, and they are not sent twice.
    const QStringList emails = list();
    if (emails.isEmpty() || m_busy || !m_results.isEmpty())
        return;
    m_busy = true;
    m_invite->setBusy(true);
    m_error->hide();
    // The addresses and the role are copied now; edits made while the request runs do not change
    // it.
    inviteFromForm(m_account, m_workspace.id, emails, m_admin, this,
           [this](const QList<Writes::Invited> &results, const QString &failure) { finish(results, failure); });
}

void InviteForm::finish(const QList<Writes::Invited> &results, const QString &failure)
{
    // Cleared first, because refreshButton() reads it.
    m_busy = false;
    m_invite->setBusy(false);
    refreshButton();
    if (!failure.isEmpty()) {
        m_sheet->showLine(m_error, tr("Couldn't invite them: %1").arg(failure));
        // m_results stays empty, so send() can run again with the addresses still in the field.
        return;
    }
    m_results = results;
    if (!m_results.isEmpty())
        showResults();
}

// Runs once per form: the box can take only one layout, and send() refuses once there are results.
void InviteForm::showResults()
{
    const Tokens &c = m_styles.colors;
    QFrame *box = m_resultsBox;
    box->setStyleSheet(QStringLiteral("#results { border: 1px solid %1; border-radius: 10px; }").arg(c[Token::line].name()));
    auto *rows = new QVBoxLayout(box);
    // One pixel in keeps the rows off the border.
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        const Writes::Invited &invited = m_results.at(i);
        // Rules go between rows: three results get two.
        if (i > 0) {
            rows->addWidget(new Rule({c[Token::line]}));
        }
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        auto *mark = new QLabel;
        // An envelope marks an invite still to be accepted; the other statuses get a green check.
        const bool waiting = invited.status == QLatin1String("invited");
        mark->setPixmap(Icon::symbol(waiting ? QStringLiteral("envelope") : QStringLiteral("checkmark.circle"),
                                     c[waiting ? Token::muted : Token::stGreen], 16)
                            .pixmap(16, 16));
        line->addWidget(mark, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledLabel(invited.email, Fonts::system(13.5, QFont::Medium), c[Token::ink]));
        QLabel *sentence = styledLabel(note(invited, m_workspace.name), Fonts::system(12.5), c[Token::muted]);
        sentence->setWordWrap(true);
        texts->addWidget(sentence);
        line->addLayout(texts, 1);
        PushButton *share = nullptr;
        if (invited.link) {
            share = new PushButton(m_styles.quiet, tr("Share link"));
            share->setIcon(Icon::symbol(QStringLiteral("square.and.arrow.up"), c[Token::ink], 13));
            share->setIconSize(QSize(13, 13));
            share->setMenu(ShareLink::menu(*invited.link, m_workspace.name, share));
            line->addWidget(share, 0, Qt::AlignVCenter);
        }
        // Appended also when null, so share i belongs to result i.
        m_shares.append(share);
        rows->addWidget(row);
    }
    m_input->hide();
    box->show();
    m_cancel->hide();
    m_invite->hide();
    m_done->show();
}

void InviteForm::keyPressEvent(QKeyEvent *event)
{
    // Return in the address field starts a new line; anywhere else it sends, or closes the results.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Handling the key here keeps QDialog from pressing a default button on Return. While a
        // request runs m_results is still empty, and send() does nothing.
        if (m_results.isEmpty())
            send();
        else
            accept();
        return;
    }
    // Other keys go to the dialog, where Escape rejects.
    QDialog::keyPressEvent(event);
}

void InviteForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_emails->setFocus();
}
