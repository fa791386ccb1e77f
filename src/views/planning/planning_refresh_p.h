#pragma once

class Account;
class ProjectModel;
class QObject;
class QTimer;

//! Makes \a timer fire once, on the next turn of the event loop, after any change of
//! the project's files, versions or facts or of the account's people, however many
//! come in one turn. The connections live as long as \a context.
void refreshAfterChanges(QTimer &timer, ProjectModel &model, Account &account, QObject *context);
