#pragma once

#include "http/http_server.h"

namespace Server {

class Database;

//! `GET /dev/outbox`: every e-mail the server queued in place of sending it, oldest first, as
//! the rows of `outbox`. They hold invitation links, so it is served only when the server was
//! started to list them.
HttpReply outboxListing(Database &db);

} // namespace Server
