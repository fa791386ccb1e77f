#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The planning records kept in a project's facts: "sprints" (a list of SprintRecord),
// "sprint" (the running ActiveSprint, or null) and "releases" (a list of
// ReleaseRecord). Keys are the camelCase field names. Reading is strict: fromJson
// throws Json::DecodeError when a required field is missing or any field has the
// wrong JSON type. Writing leaves out every field without a value.

//! One sprint: planned, running ("active") or completed ("closed").
struct SprintRecord
{
    qint64 number = 0;
    QString name{};
    std::optional<QString> goal{};
    QString start{}; //!< first day, "yyyy-MM-dd"
    QString end{};   //!< last day, "yyyy-MM-dd"
    QString state{}; //!< "planned", "active", "closed"; other texts pass through
    std::optional<qint64> committed{}; //!< points when started
    std::optional<qint64> completed{}; //!< points done when completed
    std::optional<qint64> carried{};   //!< points not done when completed

    static SprintRecord fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const SprintRecord &, const SprintRecord &) = default;
};

//! The running sprint as stored under "sprint".
struct ActiveSprint
{
    qint64 number = 0;
    QString name{};
    QStringList days{};        //!< one day label per day, first to last
    qint64 today = 0;        //!< index into days of the day the record was written
    QList<double> doneBefore{}; //!< per passed day, the share of points done before it (0 to 1)
    std::optional<QString> start{};
    std::optional<QString> end{};

    static ActiveSprint fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const ActiveSprint &, const ActiveSprint &) = default;
};

//! One release; stories name it in their metadata.
struct ReleaseRecord
{
    QString name{};
    std::optional<QString> date{}; //!< target day, "yyyy-MM-dd"
    QString state{};               //!< "planned" or "released"; anything else is not released
    std::optional<QString> note{};

    static ReleaseRecord fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const ReleaseRecord &, const ReleaseRecord &) = default;
};
