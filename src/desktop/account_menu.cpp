#include "desktop/account_menu.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/backend/error_text.h"
#include "core/account/people_images.h"
#include "core/account/router.h"
#include "core/backend/storage_addresses.h"
#include "desktop/desk_styles.h"
#include "views/controls/avatar.h"
#include "views/theme/theme.h"
#include "views/controls/theme_picker.h"
#include "views/forms/alert_sheet.h"
#include "views/people/picture_picker.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace {

//! The menu's header: the e-mail address, in full (a text section of the menu is cut
//! to the width of its items).
QWidgetAction *emailHeader(const QString &email, const QMargins &margins, QMenu *menu)
{
    auto *action = new QWidgetAction(menu);
    action->setText(email);
    action->setEnabled(false);
    auto *label = new QLabel(email);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(margins);
    action->setDefaultWidget(label);
    return action;
}

std::optional<QString> pickWithDialog(QWidget *parent)
{
    return pickPictureWithDialog(parent, AccountMenu::tr("Choose a photo"));
}

} // namespace

AccountMenu::AccountMenu(Account &account, Router &router, Theme &theme, ImageCache *cache, const DeskStyles &styles,
                         QWidget *parent)
    : DeskLayoutButton(styles, std::nullopt, parent)
    , m_account(account)
    , m_router(router)
    , m_theme(theme)
    , m_headerMargins(styles.top.menuHeader)
    , m_picker(pickWithDialog)
{
    const int size = styles.top.avatar;
    setFixedSize(size, size);
    setAccessibleName(tr("Account"));
    m_avatar = new Avatar(theme.styles().avatar, cache, size, this);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row()->addWidget(m_avatar);
    setMenu(new QMenu(this));
    // One picker for the menu's life: clearing the menu leaves its submenus alive.
    m_themePicker = new ThemePicker(&theme, menu());

    connect(&account, &Account::peopleChanged, this, &AccountMenu::refresh);
    connect(&account, &Account::emailChanged, this, &AccountMenu::refresh);
    refresh();
}

void AccountMenu::refresh()
{
    const std::optional<Person> me = m_account.me();
    if (me)
        m_avatar->setPerson(me->initials, me->tint, Backend::photo(*me).value_or(QUrl()));
    else
        m_avatar->clearPerson();
    rebuildMenu();
}

void AccountMenu::rebuildMenu()
{
    QMenu *menu = this->menu();
    menu->clear();
    menu->addAction(emailHeader(m_account.email(), m_headerMargins, menu));
    menu->addAction(tr("All projects"), this, [this] { m_router.setProject(std::nullopt); });
    // Also where no tray or menu bar shows the command. The keys show here and work
    // window-wide through the application's command; here they act only in the open menu.
    QAction *ask = menu->addAction(tr("Ask Vantoly\u2026"), this, [this] { m_router.open(QUrl(QStringLiteral("vantoly://ask"))); });
    ask->setShortcut(askShortcut());
    ask->setShortcutContext(Qt::WidgetShortcut);

    const std::optional<Person> me = m_account.me();
    const std::optional<QString> avatar = me ? me->avatar_path : std::nullopt;
    menu->addAction(avatar ? tr("Change photo…") : tr("Add a photo…"), this, &AccountMenu::pickPhoto);
    if (avatar) {
        menu->addAction(tr("Remove photo"), this, [this, avatar] {
            const QString id = m_account.meId();
            photo([&client = m_account.client(), id, avatar] {
                return People::removeImage(client, People::ImageKind::photo, id, avatar);
            });
        });
    }

    menu->addMenu(m_themePicker);
    const QUrl site = Backend::site();
    menu->addAction(tr("Open %1").arg(site.host()), this, [] {
        QDesktopServices::openUrl(Backend::withPath(Backend::site(), QStringLiteral("app")));
    });
    menu->addSeparator();
    menu->addAction(tr("Sign out"), this, [this] { m_account.signOut(); });
}

void AccountMenu::pickPhoto()
{
    // The dialog runs an event loop of its own, in which the menu may be rebuilt away.
    QPointer self(this);
    const std::optional<QString> file = m_picker ? m_picker(this) : std::nullopt;
    if (!self || !file)
        return;
    const QString id = m_account.meId();
    const std::optional<Person> me = m_account.me();
    const std::optional<QString> previous = me ? me->avatar_path : std::nullopt;
    photo([&client = m_account.client(), id, file = *file, previous] {
        return People::setImage(client, People::ImageKind::photo, id, file, previous);
    });
}

void AccountMenu::photo(std::function<QCoro::Task<>()> change)
{
    doPhoto(std::move(change));
}

QCoro::Task<> AccountMenu::doPhoto(std::function<QCoro::Task<>()> change)
{
    QPointer self(this);
    // The account outlives the menu, so the reload runs even when the menu is gone.
    Account *account = &m_account;
    QString failure;
    try {
        co_await change();
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (failure.isEmpty())
        co_await account->load();
    if (!self)
        co_return;
    if (!failure.isEmpty())
        showFailure(failure);
    Q_EMIT photoChangeFinished();
}

void AccountMenu::showFailure(const QString &message)
{
    m_failure = message;
    if (m_alert) {
        // A later failure replaces the message of the one still shown.
        m_alert->setText(message);
        return;
    }
    m_alert = new AlertSheet(m_theme.styles(), tr("Couldn't change your photo"), message, this);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_alert, &QDialog::finished, this, [this] { m_failure.clear(); });
    m_alert->open();
}
