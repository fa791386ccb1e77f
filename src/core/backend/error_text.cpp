/*
 * Turns a caught exception into the sentence shown to the user, telling backend errors from others
 * by dynamic_cast.
 */
#include "core/backend/error_text.h"

#include "platform/hosted/backend_error.h"

QString errorMessage(const std::exception &error)
{
    if (const auto *backend = dynamic_cast<const Hosted::BackendError *>(&error))
        return backend->userMessage();
    return QString::fromUtf8(error.what());
}

QString writeFailure(const QString &what, const std::exception &error)
{
    const auto *backend = dynamic_cast<const Hosted::BackendError *>(&error);
    if (backend && !backend->isRefusal() && backend->kind() != Hosted::BackendError::Server)
        return QStringLiteral("Vantoly can't reach the server, so %1. Try again when it's back.").arg(what);
    QString reason = errorMessage(error).trimmed();
    // The template below ends with its own full stop, so "Not allowed." is cut to "Not allowed"
    // first.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return QStringLiteral("%1: %2.").arg(what, reason);
}
