#pragma once

#include "http/http_server.h"

#include <QJsonObject>
#include <QString>

namespace Server {

class AccessRules;
class CodeRunner;
class Database;

//! The web API's coding calls (`api/code/…`): rights and input are checked here, the
//! sessions run in the CodeRunner. No reply carries a connection's secret.
class CodeApi
{
public:
    CodeApi(Database &db, AccessRules &rules, CodeRunner &runner);

    //! POST `api/code/sessions`: a developer or the tech lead starts a session on a story.
    HttpReply start(const QJsonObject &body, const QString &userId);
    //! POST `api/code/sessions/<id>`: an instruction, an answer or a stop, from the
    //! session's requester or a tech lead.
    HttpReply say(const QString &sessionId, const QJsonObject &body, const QString &userId);
    //! POST `api/code/settings`: an admin, the PM or the tech lead switches coding.
    HttpReply settings(const QJsonObject &body, const QString &userId);
    //! GET `api/code/repos?connector=<id>`: the repositories a connection lists.
    HttpReply repos(const QString &connectorId, const QString &userId);

    //! `owner/name` of word characters, dots and hyphens, starting with neither.
    static bool isRepoName(const QString &text);
    //! A name git accepts for a branch.
    static bool isRefName(const QString &text);
    //! The branch a session on \a key titled \a title works on.
    static QString branchOf(const QString &key, const QString &title);

private:
    Database &m_db;
    AccessRules &m_rules;
    CodeRunner &m_runner;
};

} // namespace Server
