#pragma once

#include "access/access_rules.h"
#include "http/http_server.h"
#include "page_keys.h"

namespace Server {

class RpcFunctions;

//! The data service (`/rest/v1`): table reads and writes in the hosted service's
//! query grammar, generic over the schema, every row checked by AccessRules.
class RestService
{
public:
    RestService(Database &db, AccessRules &rules, RpcFunctions &rpc);

    HttpReply handle(const HttpRequest &request, const QString &path, const Caller &caller);

private:
    HttpReply select(const HttpRequest &request, const Table &table, const Caller &caller);
    HttpReply insert(const HttpRequest &request, const Table &table, const Caller &caller);
    HttpReply update(const HttpRequest &request, const Table &table, const Caller &caller);
    HttpReply remove(const HttpRequest &request, const Table &table, const Caller &caller);
    HttpReply callRpc(const HttpRequest &request, const QString &name, const Caller &caller);

    Database &m_db;
    AccessRules &m_rules;
    RpcFunctions &m_rpc;
    PageKeys m_pageKeys;
};

} // namespace Server
