#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

//! The application's configuration and its one way into the backend and the web API.
//!
//! The configuration is the bundle's Info.ini beside the executable. Each member is
//! read once, on first use, and kept for the life of the process.
namespace Hosted {
class Client;
}

namespace Backend {

//! Path of the bundle configuration: Info.ini in the application directory.
QString infoPath();

//! The configured text of \a key; stops the process with missingMessage() when the
//! value is absent, not text, empty or an unexpanded "$(" placeholder.
QString info(const QString &key);

//! The configured text of \a key, or no value when it is absent or unusable.
std::optional<QString> optionalInfo(const QString &key);

//! The checked form of a raw configuration value, or no value when it is unusable.
std::optional<QString> usableInfo(const QVariant &value);

//! "<key> is missing. Copy config/Local.example.ini to config/Local.ini and fill it in."
QString missingMessage(const QString &key);

//! The site address (VantolySite), as written.
QUrl site();
//! \a base with exactly one slash between its own path and \a path.
QUrl withPath(const QUrl &base, const QString &path);
//! The backend address (SupabaseURL), as written.
QUrl supabaseURL();
//! The raw SupabaseURL text with no checks; empty when absent. Never stops.
QString supabaseURLString();
//! The backend's public client key (SupabaseKey).
QString supabaseKey();

//! The application's backend client, built on first use from supabaseURL() and supabaseKey().
//! Its session lives in the keyring, or in memory only when VANTOLY_UNDER_TEST is set.
//! Main thread; it lives as long as the application object. Only a Session and the web-API
//! requests here (which need its user's token) take it from here; everything else is given
//! the client of its session.
Hosted::Client &db();

//! A client of no backend, owned by \a parent, for sample data shown without a session:
//! every request it makes fails at once.
Hosted::Client *offlineClient(QObject *parent);

//! A prepared web-API request: the method and the request to send with it.
struct SiteRequest
{
    QByteArray method;
    QNetworkRequest request;
};

//! A POST to site() followed by one slash and \a path, with a 60 s time-out and one
//! header, "Authorization: Bearer <access token>". Refreshes a session about to expire
//! first; throws Hosted::BackendError when nobody is signed in or the refresh fails.
//! Sends nothing.
QCoro::Task<SiteRequest> siteRequest(QString path);

//! Points supabaseURL(), supabaseKey() and site() at a server of the tests' own instead
//! of Info.ini. Call before db() is first used: db() keeps the address and key it was
//! built with, while site() follows every call.
void configureForTesting(const QUrl &backend, const QString &key, const QUrl &site);

//! The sentence shown for a failed web-API reply: the body's "error" text when the
//! body is a JSON object of text values holding that key, else "The server said <status>."
QString siteError(const QByteArray &body, int status);

} // namespace Backend
