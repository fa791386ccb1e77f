#pragma once

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>

//! The five workflow states of a story or an epic. Story metadata keeps the status
//! as plain text, so unknown words survive; this type names the known ones.
class StoryStatus
{
public:
    enum Value : quint8 { ready, inProgress, blocked, inReview, done };

    constexpr StoryStatus(Value value) : m_value(value) {}

    constexpr Value value() const { return m_value; }

    //! The member whose wire value equals \a raw exactly (case-sensitive), or none.
    static std::optional<StoryStatus> fromRawValue(QStringView raw);
    //! The wire value: "ready", "in_progress", "blocked", "in_review", "done".
    QLatin1StringView rawValue() const;
    //! "Ready", "In progress", "Blocked", "In review", "Done".
    QString label() const;

    //! The label of any status text: a member's label for a wire value; otherwise the
    //! text with "_" as spaces and every word capitalised (waiting_on_client gives
    //! Waiting On Client).
    static QString labelFor(const QString &status);

    //! True when \a status is exactly this member's wire value.
    bool is(QStringView status) const { return status == rawValue(); }

    //! Every member, in the order in which lists of statuses are offered.
    static constexpr std::array<Value, 5> allCases() { return {ready, inProgress, blocked, inReview, done}; }

    friend constexpr bool operator==(StoryStatus, StoryStatus) = default;

private:
    Value m_value;
};

inline size_t qHash(StoryStatus status, size_t seed = 0)
{
    return qHash(status.rawValue(), seed);
}
