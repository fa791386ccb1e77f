#include "desktop/mac_app.h"

MacApp::MacApp(Account &account, Router &router, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_router(router)
{
}

void MacApp::setOpenWindow(OpenWindow openWindow)
{
    m_openWindow = std::move(openWindow);
}

void MacApp::openWindow(const QString &id) const
{
    if (m_openWindow)
        m_openWindow(id);
}
