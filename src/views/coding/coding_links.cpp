/*
 * Reads two addresses and an e-mail from optional settings; an address that is absent, malformed
 * or without a scheme becomes an empty QUrl.
 */
#include "views/coding/coding_links.h"

#include "core/backend/backend.h"

CodingLinks CodingLinks::fromConfig()
{
    const auto url = [](const char *key) {
        const QUrl address(Backend::optionalInfo(QLatin1String(key)).value_or(QString()), QUrl::StrictMode);
        return address.isValid() && !address.scheme().isEmpty() ? address : QUrl();
    };
    return {url("CodeToolWeb"), url("CodeToolTerminal"), Backend::optionalInfo(QStringLiteral("CommitEmail")).value_or(QString())};
}
