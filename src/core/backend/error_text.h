#pragma once

#include <QString>

#include <exception>

//! The sentence to show for a failure: a backend error's message as the service gave
//! it, else the error's own text.
QString errorMessage(const std::exception &error);

//! The sentence for a write that failed and was rolled back, \a what saying what did not
//! happen ("v2 wasn't approved"): the server unreachable says so and to try again; a
//! refusal adds the service's reason.
QString writeFailure(const QString &what, const std::exception &error);
