#pragma once

// Shared by the app and the local server, so both refuse the same domains; keep it free
// of anything but Qt Core.

#include <QSet>
#include <QString>

namespace People {

//! Domains of widely used free e-mail services, lower case, matched exactly (a
//! subdomain does not match). A company domain is any other.
inline const QSet<QString> &publicWebmailDomains()
{
    static const QSet<QString> domains = [] {
        const QString list = QStringLiteral(
            "gmail.com googlemail.com outlook.com hotmail.com live.com msn.com yahoo.com ymail.com "
            "icloud.com me.com mac.com aol.com proton.me protonmail.com gmx.net gmx.de gmx.com "
            "web.de mail.com yandex.ru yandex.com zoho.com fastmail.com hey.com tutanota.com");
        const QStringList words = list.split(u' ');
        return QSet<QString>(words.begin(), words.end());
    }();
    return domains;
}

} // namespace People
