/*
 * Turns a request for a place into the main window showing it. placeFrom reads the place from a
 * notification, open looks its project up in the account and hands target and project to the
 * router, and openWindow calls the action given to setOpenWindow.
 */
#include "desktop/mac_app.h"

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/session/session.h"

#include <algorithm>

MacApp::MacApp(Session &session, Router &router, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_router(router)
{
}

Account &MacApp::account() const
{
    return m_session.account();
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

void MacApp::open(const QString &projectId, const std::optional<QString> &fileId, bool chat)
{
    // The local list keeps the found iterator valid until the project has been handed to the
    // router.
    const QList<Project> projects = m_session.account().projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [&](const Project &candidate) { return candidate.id == projectId; });
    if (project == projects.cend())
        return;
    Router::Target target;
    target.fileId = fileId;
    target.chat = chat;
    m_router.setTarget(target);
    m_router.setProject(*project);
    // The open-window action brings the application forward with the window.
    openWindow(QStringLiteral("main"));
}

MacApp::Place MacApp::placeFrom(const QVariantMap &info)
{
    // Nothing is converted: a projectId sent as the number 7 reads as empty, not as "7".
    const auto text = [&](const QString &key) {
        const QVariant value = info.value(key);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    // toBool alone would also turn the text "yes" into true, hence the check of the type.
    const QVariant chat = info.value(QStringLiteral("chat"));
    const QString fileId = text(QStringLiteral("fileId"));
    return {text(QStringLiteral("projectId")), fileId.isEmpty() ? std::nullopt : std::optional(fileId),
            chat.typeId() == QMetaType::Bool && chat.toBool()};
}
