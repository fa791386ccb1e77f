#pragma once

#include "core/account/account.h"
#include "core/overview/overview.h"

#include <QObject>

namespace Hosted {
class Client;
}

//! The session of the person using the application: the backend client, the account
//! signed in through it and the overview of that account's projects. The application owns
//! one and hands it, or the part a screen needs, to whatever uses them; nothing reaches them
//! through a global. A project's store gets the client when it is made. Main thread.
class Session : public QObject
{
    Q_OBJECT

public:
    //! A session on the application's backend client, Backend::db().
    explicit Session(QObject *parent = nullptr);
    //! A session on \a client, which must outlive it.
    explicit Session(Hosted::Client &client, QObject *parent = nullptr);

    Hosted::Client &client() const { return m_client; }
    Account &account() { return m_account; }
    Overview &overview() { return m_overview; }

private:
    Hosted::Client &m_client;
    Account m_account;
    Overview m_overview;
};
