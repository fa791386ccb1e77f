#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! One coding session of the agent on a story: a row of `code_sessions`. Only the server
//! changes a session; the client reads rows and sends messages.
struct CodeSession
{
    //! One progress line.
    struct Step
    {
        QString t;
        std::optional<QString> at; //!< as the server wrote it

        friend bool operator==(const Step &, const Step &) = default;
        static Step fromJson(const QJsonValue &value);
    };

    QString id;
    QString projectId;
    QString fileId; //!< the story file
    QString storyKey;
    QString title;
    std::optional<QString> requestedBy;
    QString branch;
    std::optional<QString> repo;
    QString status;
    QList<Step> steps;
    std::optional<QString> question;
    std::optional<QString> summary;
    std::optional<QString> prUrl;
    std::optional<qint64> prNumber;
    qint64 capCredits = 0;
    qint64 spentCredits = 0;
    std::optional<QString> error;
    QString createdAt; //!< ISO-8601 text, compared as text
    std::optional<QString> finishedAt;

    friend bool operator==(const CodeSession &, const CodeSession &) = default;

    //! Strict: a required key missing or null, or a value of the wrong type (a
    //! `pr_number` that is text), throws Json::DecodeError. Unknown keys are dropped.
    static CodeSession fromJson(const QJsonValue &value);
    //! The row again, every key written: absent optionals as null, so that merging the
    //! row clears what the server cleared; a step without a time has no `at`.
    QJsonObject toRow() const;

    //! The words the statuses are shown with; an unknown word is its own label.
    static QString statusLabel(const QString &status);
    QString statusLabel() const { return statusLabel(status); }
    //! Queued, starting, preparing, working, asking or pushing; every other word is finished.
    static bool isLive(const QString &status);
    bool isLive() const { return isLive(status); }
    //! Running time in whole minutes, halves away from zero, never negative: "12 min",
    //! "1 h 0 min". Ends at `finished_at` when there is one, else at \a now.
    QString duration(const QDateTime &now) const;
};

//! A project's coding configuration: its row of `project_code`.
struct CodeSettings
{
    QString projectId;
    bool enabled = false;
    std::optional<QString> connectorId;
    std::optional<QString> repo;
    std::optional<QString> baseBranch; //!< absent: the repository's default branch
    QString boxSize;
    std::optional<QString> boxState;
    std::optional<QString> updatedBy;
    QString updatedAt;

    friend bool operator==(const CodeSettings &, const CodeSettings &) = default;

    //! Strict like CodeSession::fromJson.
    static CodeSettings fromJson(const QJsonValue &value);
};

//! The fixed vocabulary of coding: repository hosts, dev-box sizes and sessions at once.
namespace CodeBox {

struct Size
{
    QString id;
    QString label;
    QString hardware;
    int creditsAnHour = 0;
};

//! The providers whose connections can host a repository: github, gitlab, azdo.
const QStringList &repoProviders();
//! Small, medium and large, in the order they are offered.
const QList<Size> &sizes();
//! The size's label; an unknown id with each word capitalised.
QString label(const QString &sizeId);
//! Sessions that may run at once on \a plan: free 1, team 2, pro and internal 5; 1 otherwise.
int concurrency(const std::optional<QString> &plan);
//! "GitLab", "Azure DevOps", or "GitHub" for github, any other word and none.
QString hostName(const std::optional<QString> &provider);

} // namespace CodeBox
