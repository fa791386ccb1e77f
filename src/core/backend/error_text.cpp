#include "core/backend/error_text.h"

#include "platform/hosted/backend_error.h"

QString errorMessage(const std::exception &error)
{
    if (const auto *backend = dynamic_cast<const Hosted::BackendError *>(&error))
        return backend->userMessage();
    return QString::fromUtf8(error.what());
}
