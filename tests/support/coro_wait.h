#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <exception>
#include <variant>

namespace TestSupport {

// QCoro 0.8's waitFor() never returns when the task throws: catch inside the task.
// The result is returned as a whole variant: a bare exception_ptr would be taken by the
// promise as the task's own failure.
template<typename T>
QCoro::Task<std::variant<std::exception_ptr, T>> settle(QCoro::Task<T> task)
{
    using Result = std::variant<std::exception_ptr, T>;
    try {
        co_return Result(std::in_place_index<1>, co_await std::move(task));
    } catch (...) {
        co_return Result(std::in_place_index<0>, std::current_exception());
    }
}

inline QCoro::Task<std::variant<std::exception_ptr, std::monostate>> settle(QCoro::Task<> task)
{
    using Result = std::variant<std::exception_ptr, std::monostate>;
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Result(std::in_place_index<0>, std::current_exception());
    }
    co_return Result(std::in_place_index<1>);
}

//! Runs \a task to its end in a local event loop; its result, or its exception rethrown.
template<typename T>
T await(QCoro::Task<T> task)
{
    auto result = QCoro::waitFor(settle(std::move(task)));
    if (auto *error = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*error);
    return std::get<T>(std::move(result));
}

inline void await(QCoro::Task<> task)
{
    const auto result = QCoro::waitFor(settle(std::move(task)));
    if (const auto *error = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*error);
}

//! The exception of type E that \a task throws; fails the calling test when it throws
//! nothing or something else.
template<typename E, typename T>
std::optional<E> failure(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
    return std::nullopt;
}

//! The message of what \a task throws; empty when it ends well.
inline QString failureOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace TestSupport
