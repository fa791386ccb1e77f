#pragma once

#include <QString>

#include <exception>

//! The sentence to show for a failure: a backend error's message as the service gave
//! it, else the error's own text.
QString errorMessage(const std::exception &error);
