#pragma once

// How tests make a session, and the client of stores that never reach a server.
// Header-only.

#include "core/backend/backend.h"
#include "core/session/session.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "coro_wait.h"

#include <QCoreApplication>

#include <memory>

namespace TestSupport {

// A session on the client that Backend::configureForTesting points at the test's server,
// signed in as `email` first when one is given. Its account is not watching yet.
inline std::unique_ptr<Session> makeSession(const QString &email = {}, const QString &password = {})
{
    auto session = std::make_unique<Session>();
    if (!email.isEmpty())
        await(session->client().auth().signIn(email, password));
    return session;
}

// The client of stores filled directly, with no server behind them: each request fails.
inline Hosted::Client &offlineClient()
{
    static Hosted::Client *const client = Backend::offlineClient(QCoreApplication::instance());
    return *client;
}

} // namespace TestSupport
