#pragma once

#include "core/planning/planning.h"

#include <QHash>

namespace Planning::Internal {

//! \a part of \a whole in percent, rounded halves away from zero, within 0 to 100.
//! \a whole must be positive.
qint64 percent(qint64 part, qint64 whole);

bool isDone(const StoryMeta &meta);

//! What isReady() says from the status and the points alone; none when the versions decide.
std::optional<bool> readyByMeta(const StoryMeta &meta);

//! \a records plus the running sprint under "sprint" when none has its number, by number.
QList<SprintRecord> withRunning(QList<SprintRecord> records, const QJsonObject &facts);

//! Lower-cases text, each distinct text once: a pass over many stories meets the same
//! few epic and release names again and again.
class LowerCase
{
public:
    QString operator()(const QString &text)
    {
        auto found = m_lower.find(text);
        if (found == m_lower.end())
            found = m_lower.insert(text, text.toLower());
        return *found;
    }

private:
    QHash<QString, QString> m_lower;
};

} // namespace Planning::Internal
