/*
 * Binds a session to one backend client, which its account also works through.
 */
#include "core/session/session.h"

#include "core/backend/backend.h"

Session::Session(QObject *parent)
    : Session(Backend::db(), parent)
{
}

Session::Session(Hosted::Client &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_account(client)
{
}
