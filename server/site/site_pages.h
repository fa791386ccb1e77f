#pragma once

#include "http/http_server.h"

namespace Server {

class AuthService;

//! The few browser pages of the site address: `/app`, `/login`, `/p/…`, `/join/<token>`, `/dev/pr/<id>` and
//! `/guides/…`. Plain HTML without scripts; everything taken from the address is escaped.
class SitePages
{
public:
    explicit SitePages(AuthService &auth);

    //! Whether \a path (decoded, below the site address) is one of the pages.
    static bool isPage(const QString &path);
    HttpResult handle(const HttpRequest &request, const QString &path);

private:
    //! The sign-up form's target: creates a confirmed account from the form fields
    //! `email` and `password`; only from a page of this site.
    HttpResult signUp(const HttpRequest &request);

    AuthService &m_auth;
};

} // namespace Server
