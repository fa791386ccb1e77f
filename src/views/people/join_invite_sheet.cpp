/*
 * Looks an invite token up as soon as the dialog is built, turns the answer into title, subtitle,
 * notice and Join state, and accepts the invitation on request. Two coroutines do the waiting and
 * hand their outcome back through callbacks, present() for the lookup and joined() for the join.
 * Both hold the dialog by QPointer, so it may be closed while a request runs. Join stays disabled
 * until a lookup has brought an invitation that is not yet used, and join() relies on that state
 * as its guard.
 */
#include "views/people/join_invite_sheet.h"

#include "core/account/account.h"
#include "core/account/people.h"
#include "core/backend/error_text.h"
#include "core/rows/json_fields.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPointer>

using Color::Token;

namespace {

constexpr int joinSheetWidth = 480;

// The token is taken by value because the coroutine is suspended while the request runs and must
// not depend on the caller's string.
QCoro::Task<> lookUp(Hosted::Client &client, QString token, QPointer<JoinInviteSheet> sheet,
                     std::function<void(const JoinInviteSheet::Lookup &)> done)
{
    JoinInviteSheet::Lookup lookup;
    lookup.done = true;
    try {
        const QJsonValue row = co_await People::invitePreview(client, token);
        // A null row leaves the preview empty while done is true and failure unset, which
        // subtitle() words as a link that no longer works.
        if (!row.isNull())
            lookup.preview = JoinInviteSheet::Preview::fromJson(row);
    } catch (const Json::DecodeError &) {
        // An unreadable answer is no invitation.
        lookup.preview.reset();
    } catch (const std::exception &error) {
        lookup.failure = errorMessage(error);
    }
    // The callback captures the sheet's this, so it may run only while the sheet still exists.
    if (sheet)
        done(lookup);
}

QCoro::Task<> acceptInvite(Account &account, QString token, QPointer<JoinInviteSheet> sheet, std::function<void(const QString &)> done)
{
    QString failure;
    try {
        co_await People::accept(account.client(), token);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The account is reloaded before the sheet is looked at: a join that succeeded shows up in the
    // account even when the sheet was closed meanwhile.
    if (failure.isEmpty())
        co_await account.load();
    if (sheet)
        done(failure);
}

} // namespace

JoinInviteSheet::Preview JoinInviteSheet::Preview::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "invitation preview");
    // The flag is read raw and checked by hand, since toBool() would quietly turn a wrong type
    // into false and offer a used invite as open.
    const QJsonValue accepted = fields.raw("accepted");
    if (!accepted.isBool())
        fields.fail("accepted", "is not a Boolean");
    return {fields.text("workspace_name"), fields.optionalText("invited_by"), fields.text("email"), accepted.toBool(),
            fields.integer("members")};
}

JoinInviteSheet::JoinInviteSheet(const Styles &styles, Account &account, const QString &token, QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_account(account)
    , m_token(token)
    , m_sheet(new Sheet(styles.sheet, title({}), subtitle({}), joinSheetWidth))
    , m_notice(plainLabel(QString()))
    , m_failure(plainLabel(QString()))
    , m_notNow(new PushButton(styles.quiet, tr("Not now")))
    , m_join(new PushButton(styles.lime, tr("Join")))
{
    setWindowTitle(tr("Join a workspace"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);
    for (QLabel *line : {m_notice, m_failure}) {
        line->setWordWrap(true);
        line->hide();
        m_sheet->addContent(line);
    }
    dressLabel(m_failure, Fonts::system(13), styles.colors[Token::stRed]);
    m_sheet->addAction(m_notNow);
    m_sheet->addAction(m_join);
    // There is nothing to join before present() has seen a usable preview.
    m_join->setEnabled(false);
    connect(m_notNow, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_join, &QAbstractButton::clicked, this, &JoinInviteSheet::join);
    // Started last, when the labels and buttons that present() changes exist.
    lookUp(account.client(), token, this, [this](const Lookup &lookup) { present(lookup); });
}

QString JoinInviteSheet::title(const Lookup &lookup)
{
    return lookup.preview ? tr("Join %1").arg(lookup.preview->workspace_name) : tr("Invite");
}

QString JoinInviteSheet::subtitle(const Lookup &lookup)
{
    // The order decides: a preview wins, then a pending lookup, then a failure, and what remains
    // is an answer without an invitation. With members 1 and no inviter it reads "Someone invited
    // you. 1 person is in it."
    if (const std::optional<Preview> &preview = lookup.preview) {
        const QString who = preview->invited_by.value_or(tr("Someone"));
        return preview->members == 1 ? tr("%1 invited you. 1 person is in it.").arg(who)
                                     : tr("%1 invited you. %2 people are in it.").arg(who).arg(preview->members);
    }
    if (!lookup.done)
        return tr("Looking up the invite…");
    if (lookup.failure)
        return tr("Couldn't look up the invite: %1").arg(*lookup.failure);
    return tr("This invite link doesn't work any more. Ask for a new one.");
}

std::optional<QString> JoinInviteSheet::notice(const Preview &preview, const QString &signedIn)
{
    if (preview.accepted)
        return tr("This invite has been used already.");
    // Letter case is ignored, so an invite sent to "Sam@…" raises no notice for someone signed in
    // as "sam@…".
    if (preview.email.toLower() != signedIn.toLower())
        return tr("It was sent to %1, and you're signed in as %2. Joining adds this account.").arg(preview.email, signedIn);
    return std::nullopt;
}

QString JoinInviteSheet::noticeText() const
{
    // isHidden() tells whether the label itself was hidden, so the text is also reported before
    // the dialog is on screen.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

QString JoinInviteSheet::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void JoinInviteSheet::present(const Lookup &lookup)
{
    m_lookup = lookup;
    m_sheet->setTitle(title(lookup));
    m_sheet->setSubtitle(subtitle(lookup));
    m_notice->hide();
    if (lookup.preview) {
        if (const std::optional<QString> line = notice(*lookup.preview, m_account.email())) {
            m_notice->setText(*line);
            dressLabel(m_notice, Fonts::system(13), m_styles.colors[lookup.preview->accepted ? Token::muted : Token::stAmber]);
            m_notice->show();
        }
    }
    m_join->setEnabled(lookup.preview && !lookup.preview->accepted);
}

void JoinInviteSheet::join()
{
    // Return calls this directly, past the button, so the button's state has to be checked here as
    // well.
    if (!m_join->isEnabled())
        return;
    m_join->setBusy(true);
    acceptInvite(m_account, m_token, this, [this](const QString &failure) { joined(failure); });
}

void JoinInviteSheet::joined(const QString &failure)
{
    m_join->setBusy(false);
    // Enabled again after a failure, so the same token can be tried once more.
    m_join->setEnabled(true);
    if (failure.isEmpty()) {
        accept();
        return;
    }
    m_failure->setText(failure);
    m_failure->show();
}

void JoinInviteSheet::keyPressEvent(QKeyEvent *event)
{
    // Handled here instead of in QDialog, which would click a default button; join() ignores the
    // key while Join is disabled.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        join();
        return;
    }
    QDialog::keyPressEvent(event);
}
