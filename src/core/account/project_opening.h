#pragma once

#include "core/account/router.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class Account;

//! Opens a project that was just created: reloads \a account, finds the project \a id
//! among its projects, sets the router's target (no path, \a fileId, \a chat, \a ask)
//! and only then its project. Throws Writes::Failure, leaving the router as it was, when
//! the project is not there after the reload. \a account and \a router must outlive
//! the call; nothing else is touched, so the screen that started it may go meanwhile.
QCoro::Task<> openCreatedProject(Account &account, Router &router, QString id, std::optional<QString> fileId, bool chat,
                                 std::optional<Router::Target::Ask> ask);
