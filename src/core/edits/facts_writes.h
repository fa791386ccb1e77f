#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QPromise>

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

class ProjectModel;

//! Writes of a project's facts that lose nothing: one model's writes go out one after
//! another, each applied to the facts just read again from the server, so another
//! planner's change to any other key stays. When a key being written changed on the
//! server since the edit read it, nothing is written, the model takes the server's
//! facts and Writes::Failure says "The plan changed meanwhile. Try again."
class FactsWrites : public QObject
{
    Q_OBJECT

public:
    explicit FactsWrites(ProjectModel &store);

    //! Shows \a keys in the model at once and writes them. \a base holds each key as
    //! the edit read it (a missing key: none). When the write fails, the keys that
    //! still show this edit are put back as they were, and the failure is thrown.
    QCoro::Task<> write(QJsonObject keys, QJsonObject base);

private:
    //! The promise to finish when this write is done, and what to wait for first.
    std::pair<std::shared_ptr<QPromise<void>>, QFuture<void>> next();

    ProjectModel &m_model;
    QFuture<void> m_last;
};
