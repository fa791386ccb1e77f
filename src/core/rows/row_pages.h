#pragma once

#include "core/rows/json_fields.h"
#include "platform/hosted/client.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

//! Decoding the rows of read replies into row types.
namespace RowPages {

//! Replies from this size on are decoded on a pool thread. A smaller one decodes in a
//! millisecond or two, less than handing it to a pool thread and back costs on a busy
//! machine, where each side waits for a core to run on.
constexpr qsizetype workerBytes = 512 * 1024;

//! The rows of \a response decoded with T::fromJson on the calling thread. A row type whose
//! fromJson takes a Json::Source reads each row straight from the reply's bytes; a reply
//! the page reader leaves alone, and every other row type, goes through QJsonDocument.
template<typename T>
QList<T> decodeHere(const Hosted::Response &response)
{
    if constexpr (requires(const Json::Source &source) { T::fromJson(source); }) {
        if (const std::optional<Json::Page> page = Json::Page::read(response.body)) {
            QList<T> rows;
            rows.reserve(page->size());
            for (qsizetype index = 0; index < page->size(); ++index)
                rows.append(T::fromJson(Json::Source(*page, index)));
            return rows;
        }
    }
    return Json::decodeList<T>(Hosted::rowsOf(response));
}

//! The rows of \a response decoded by decodeHere(). A reply of workerBytes or more is
//! decoded on a pool thread, so the calling thread stays free meanwhile; the rows always come back on the calling thread. Throws
//! BackendError for a reply that is not a JSON list and Json::DecodeError for a row that
//! fails. T::fromJson must be safe to call on any thread.
template<typename T>
QCoro::Task<QList<T>> decode(Hosted::Response response)
{
    if (response.body.size() < workerBytes) {
        QList<T> rows = decodeHere<T>(response);
        co_return rows;
    }

    struct Page
    {
        QList<T> rows;
        std::exception_ptr failure;
    };
    // The worker owns the reply and the promise, so it never reaches into the caller,
    // which may be gone when it ends.
    auto promise = std::make_shared<QPromise<Page>>();
    QFuture<Page> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, response = std::move(response)] {
        Page page;
        try {
            page.rows = decodeHere<T>(response);
        } catch (...) {
            page.failure = std::current_exception();
        }
        promise->addResult(std::move(page));
        promise->finish();
    });
    const Page page = co_await future;
    if (page.failure)
        std::rethrow_exception(page.failure);
    co_return page.rows;
}

//! Every row of \a query through \a client in one reply, decoded with decode().
template<typename T>
QCoro::Task<QList<T>> read(Hosted::Client &client, Hosted::Query query)
{
    QList<T> rows = co_await decode<T>(co_await client.send(query.request()));
    co_return rows;
}

//! True when the reply's Content-Range says that it holds \a count rows.
bool holdsRows(const Hosted::Response &response, qint64 count);

//! Every row of \a query through \a client, read in pages of \a pageSize rows in the
//! query's order and decoded with decode(), so each page's JSON is gone before the next
//! one comes. While a page decodes, the next one is already asked for when the reply says
//! this one is full. The rows come back in the order of the pages.
template<typename T>
QCoro::Task<QList<T>> all(Hosted::Client &client, Hosted::Query query, qint64 pageSize = 1000)
{
    const auto page = [&client, &query, pageSize](qint64 from) {
        return client.send(Hosted::Query(query).range(from, from + pageSize - 1).request());
    };
    QList<T> rows;
    std::optional<QCoro::Task<Hosted::Response>> next = page(0);
    for (qint64 from = 0;; from += pageSize) {
        Hosted::Response response = co_await std::move(*next);
        next.reset();
        if (holdsRows(response, pageSize))
            next = page(from + pageSize);
        QList<T> decoded = co_await decode<T>(std::move(response));
        const qsizetype count = decoded.size();
        rows.append(std::move(decoded));
        if (count < pageSize)
            co_return rows; // a page asked for ahead, if any, ends unawaited
        if (!next)
            next = page(from + pageSize);
    }
}

} // namespace RowPages
