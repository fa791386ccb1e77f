#pragma once

// What the desk's tests share: settings in a folder of their own, the theme and the
// image cache, the local server with Ann and her project "Acme", her session once she
// is signed in, and the router. Header-only.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/project/project_model.h"
#include "desktop/desk_project.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "coro_wait.h"
#include "server_fixture.h"
#include "test_session.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace TestSupport {

struct DeskFixture
{
    static inline const QString email = QStringLiteral("ann@example.com");
    static inline const QString password = QStringLiteral("a long enough password");

    //! Starts the server and makes Ann, a product owner and admin of "Acme".
    DeskFixture()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("VantolyTest"));
        theme = std::make_unique<Theme>(&desktop);
        images = std::make_unique<ImageCache>(&network);
        server = std::make_unique<ServerFixture>();
        if (!server->isRunning())
            return;
        ann = server->createUser(email, password);
        project.id = server->createProject(ann, QStringLiteral("Acme"));
        project.slug = QStringLiteral("acme");
        project.name = QStringLiteral("Acme");
        project.key = QStringLiteral("AC");
        project.members = {Member{ann, {Role::po}, true}};
    }

    //! Points the backend at \a address (the server, or something in front of it), with
    //! \a configure run on the client before anything connects, and signs Ann in.
    void signIn(const QUrl &address, const std::function<void(Hosted::Client &)> &configure = {})
    {
        Backend::configureForTesting(address, server->key(), address);
        session = makeSession();
        if (configure)
            configure(session->client());
        await(session->client().auth().signIn(email, password));
        account = &session->account();
    }

    //! The desk of "Acme" at \a size, shown, with Ann's profile names (the server checks
    //! the authors of versions against them).
    std::unique_ptr<DeskProject> openDesk(QSize size, const QString &name, const QString &fullName)
    {
        auto model = std::make_unique<ProjectModel>(session->client(), project, ann, name, fullName);
        auto desk = std::make_unique<DeskProject>(std::move(model), true, router, *account, *theme, images.get());
        desk->resize(size);
        desk->show();
        return desk;
    }

    QTemporaryDir settings;
    std::unique_ptr<ServerFixture> server;
    DesktopAppearance desktop;
    std::unique_ptr<Theme> theme;
    QNetworkAccessManager network;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<Session> session;
    //! The session's account.
    Account *account = nullptr;
    Router router;
    Project project;
    QString ann;
};

} // namespace TestSupport
