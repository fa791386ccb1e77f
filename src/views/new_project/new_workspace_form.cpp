/*
 * Asks for a workspace name and, where the account's address has a company domain, whether that
 * domain may join, then creates the workspace. create() starts a coroutine that sends the request,
 * reloads the account on success and reports back through a callback. The callback emits created()
 * and accepts the dialog, or calls failed(), which reopens it for another try. m_busy spans that
 * time and keeps a second request from starting.
 */
#include "views/new_project/new_workspace_form.h"

#include "core/account/account.h"
#include "core/account/address_rules.h"
#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "core/text/texts_p.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/controls/switch_button.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_input.h"
#include "views/people/domain_row.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPointer>

using Color::Token;

namespace {

constexpr int workspaceFormWidth = 600;

//! Creates the workspace and reloads the account; \a done hears the new id or the
//! failure while the form is there (a cancelled form is only hidden, so it still hears).
QCoro::Task<> createWorkspace(Account &account, Writes::WorkspaceParams params, QPointer<NewWorkspaceForm> form,
                              std::function<void(const QString &, const QString &)> done)
{
    // At most one of these is filled in: a non-empty failure is what marks the attempt as failed.
    QString id;
    QString failure;
    try {
        id = co_await Writes::createWorkspace(params);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The reload comes before the callback, so whoever hears created() can already look the new id
    // up in the account.
    if (failure.isEmpty())
        co_await account.load();
    // The callback captures the form's raw pointer, so it may run only while the form exists; that
    // is tested after the awaits, during which it can be deleted.
    if (form)
        done(id, failure);
}

} // namespace

NewWorkspaceForm::NewWorkspaceForm(const Styles &styles, Account &account, QWidget *parent)
    : QDialog(parent)
    , m_account(account)
    , m_sheet(new Sheet(styles.sheet, tr("Create a workspace"),
                        tr("A workspace holds a team's projects and people. You'll be its admin."), workspaceFormWidth))
    , m_name(new TextInput(styles.input))
    , m_error(plainLabel(QString()))
    , m_cancel(new PushButton(styles.quiet, tr("Cancel")))
    , m_create(new PushButton(styles.lime, tr("Create workspace")))
{
    setWindowTitle(m_sheet->title());
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    m_name->setPlaceholderText(tr("e.g. Northwind"));
    m_sheet->addContent(new Labeled(styles.labeled, tr("Name"), std::nullopt, m_name));
    // Without a company domain there is no row and m_domain stays null, which create() has to
    // allow for.
    if (const std::optional<QString> domain = People::companyDomain(account.email())) {
        m_domain = new DomainRow(styles.colors, *domain, false);
        // Joining by domain is on unless the user switches it off.
        m_domain->switchButton()->setChecked(true);
        m_sheet->addContent(m_domain);
    }
    m_error->setWordWrap(true);
    dressLabel(m_error, Fonts::system(13), styles.colors[Token::stRed]);
    m_error->hide();
    m_sheet->addContent(m_error);

    m_sheet->addAction(m_cancel);
    m_sheet->addAction(m_create);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_create, &QAbstractButton::clicked, this, &NewWorkspaceForm::create);
    connect(m_name, &QLineEdit::textChanged, this, &NewWorkspaceForm::refreshButton);
    refreshButton();
}

QString NewWorkspaceForm::error() const
{
    // The label keeps its old text when create() hides it, so the hidden state decides.
    return m_error->isHidden() ? QString() : m_error->text();
}

void NewWorkspaceForm::refreshButton()
{
    // The same test as in create(), which checks again because Return gets there even when the
    // button is disabled.
    m_create->setEnabled(!m_busy && !Texts::trimmedHorizontally(m_name->text()).isEmpty());
}

void NewWorkspaceForm::create()
{
    const QString name = Texts::trimmedHorizontally(m_name->text());
    if (name.isEmpty() || m_busy)
        return;
    m_busy = true;
    m_create->setBusy(true);
    m_error->hide();
    // False when there is no domain row.
    const bool byDomain = m_domain && m_domain->switchButton()->isChecked();
    // The form is passed twice: as a QPointer that tells whether it still exists, and captured in
    // the callback that uses it.
    createWorkspace(m_account, {name, byDomain}, this, [this](const QString &id, const QString &failure) {
        if (failure.isEmpty()) {
            // Emitted before accept(), so listeners run before the dialog closes.
            Q_EMIT created(id);
            accept();
        } else {
            failed(failure);
        }
    });
}

void NewWorkspaceForm::failed(const QString &failure)
{
    // Reset before refreshButton(), which reads it. The name and the switch keep their values for
    // the next try.
    m_busy = false;
    m_create->setBusy(false);
    refreshButton();
    m_sheet->showLine(m_error, tr("Couldn't create it: %1").arg(failure));
}

void NewWorkspaceForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The name field's Return is not connected separately; QLineEdit leaves the key unaccepted
        // and it arrives here. Skipping the base class keeps QDialog from clicking its default
        // button too.
        create();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NewWorkspaceForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_name->setFocus();
}
