#include "desktop/account_menu.h"

#include "core/account.h"
#include "core/backend.h"
#include "core/router.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/theme/avatar.h"
#include "views/theme/theme.h"
#include "views/theme/theme_picker.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>

namespace {

QCoro::Task<> signOut()
{
    try {
        co_await Backend::db().auth().signOut();
    } catch (const std::exception &) {
        // The watch hears of a sign-out; a failed one leaves the user signed in.
    }
}

} // namespace

AccountMenu::AccountMenu(Account &account, Router &router, Theme &theme, ImageCache *cache, int size, QWidget *parent)
    : QToolButton(parent), m_account(account), m_router(router), m_theme(theme)
{
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; } QToolButton::menu-indicator { image: none; width: 0; }"));
    setFixedSize(size, size);
    setAccessibleName(tr("Account"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_avatar = new Avatar(theme.styles().avatar, cache, size, this);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_avatar);
    setMenu(new QMenu(this));

    connect(&account, &Account::peopleChanged, this, &AccountMenu::refresh);
    connect(&account, &Account::emailChanged, this, &AccountMenu::refresh);
    refresh();
}

void AccountMenu::refresh()
{
    const std::optional<Person> me = m_account.me();
    if (me)
        m_avatar->setPerson(me->initials, me->tint, me->photo().value_or(QUrl()));
    else
        m_avatar->clearPerson();
    rebuildMenu();
}

void AccountMenu::rebuildMenu()
{
    QMenu *menu = this->menu();
    menu->clear();
    menu->addSection(m_account.email());
    menu->addAction(tr("All projects"), this, [this] { m_router.setProject(std::nullopt); });
    menu->addMenu(new ThemePicker(&m_theme, menu));
    const QUrl site = Backend::site();
    menu->addAction(tr("Open %1").arg(site.host()), this, [] {
        QUrl app = Backend::site();
        app.setPath(app.path().endsWith(QLatin1Char('/')) ? app.path() + QStringLiteral("app")
                                                           : app.path() + QStringLiteral("/app"));
        QDesktopServices::openUrl(app);
    });
    menu->addSeparator();
    menu->addAction(tr("Sign out"), this, [] { signOut(); });
}
