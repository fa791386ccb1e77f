#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The small typed records of a project. NoteComment, ChecklistItem, Risk and TestCase are
// rows of `project_records` (collections "comment", "checklist", "risk", "test_case");
// Question, Milestone, DesignNeed and DeployEnvironment are lists in the facts, read only.
// Keys are the field names; a required field that is missing or of another JSON type
// fails the record; an optional field may be missing or null and is left out when written.

struct NoteComment
{
    QString id; //!< "c-…"
    std::optional<QString> fileId;
    QString author; //!< full name
    QString role;   //!< the author's role names joined by " · "
    QString text;
    double at = 0; //!< milliseconds since 1970

    static NoteComment fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const NoteComment &, const NoteComment &) = default;
};

struct ChecklistItem
{
    QString id;
    QString text;
    bool done = false;
    QString owner;

    static ChecklistItem fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const ChecklistItem &, const ChecklistItem &) = default;
};

struct Risk
{
    QString id;
    QString title;
    QString severity; //!< "high", "medium" or another word
    QString source;   //!< "ai" when the agent found it
    std::optional<QString> owner;
    std::optional<QString> mitigation;
    std::optional<QString> review; //!< short label of the review day
    std::optional<QString> storyId;

    static Risk fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    friend bool operator==(const Risk &, const Risk &) = default;
};

struct TestCase
{
    QString id; //!< "tc-…"
    qint64 ac = 0; //!< zero-based index of the acceptance criterion it checks
    QString text;
    QString status; //!< "untested", "pass", "fail"
    std::optional<QString> storyId;

    static TestCase fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    //! The row id: the story id (empty without one), ":" and the case's id.
    QString recordId() const;

    friend bool operator==(const TestCase &, const TestCase &) = default;
};

struct Question
{
    QString id;
    QString text;
    QString from;
    QString ask;
    QString status; //!< "open", "answered", …
    std::optional<QString> answer;
    std::optional<QString> fileId;
    std::optional<QString> blocks;

    static Question fromJson(const QJsonValue &value);

    friend bool operator==(const Question &, const Question &) = default;
};

struct Milestone
{
    QString date;
    QString title;
    QString state;

    static Milestone fromJson(const QJsonValue &value);

    friend bool operator==(const Milestone &, const Milestone &) = default;
};

struct DesignNeed
{
    QString storyId;
    std::optional<QString> key;
    QString need;
    QString state;
    std::optional<QString> frame;

    static DesignNeed fromJson(const QJsonValue &value);

    friend bool operator==(const DesignNeed &, const DesignNeed &) = default;
};

struct DeployEnvironment
{
    QString name;
    QString detail;
    QString when;
    QString state;

    static DeployEnvironment fromJson(const QJsonValue &value);

    friend bool operator==(const DeployEnvironment &, const DeployEnvironment &) = default;
};

//! The facts' "nextMilestone"; date and label are empty when missing or not text.
struct NextMilestone
{
    QString title;
    QString date;
    QString label;

    //! No value unless \a value is an object whose "title" is text.
    static std::optional<NextMilestone> read(const QJsonValue &value);

    friend bool operator==(const NextMilestone &, const NextMilestone &) = default;
};
