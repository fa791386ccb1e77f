#include "core/overview/overview.h"

Overview &Overview::shared()
{
    // Kept reachable for the whole run; never deleted, like the process it serves.
    static Overview *instance = new Overview;
    return *instance;
}

Overview::Overview(QObject *parent)
    : QObject(parent)
{
}

void Overview::clear()
{
    setCards({});
    setNeeds({});
    setActivity({});
    setLoaded(false);
}

void Overview::setCards(const QHash<QString, Card> &cards)
{
    if (m_cards == cards)
        return;
    m_cards = cards;
    Q_EMIT cardsChanged(m_cards);
}

void Overview::setNeeds(const QList<Need> &needs)
{
    if (m_needs == needs)
        return;
    m_needs = needs;
    Q_EMIT needsChanged(m_needs);
}

void Overview::setActivity(const QList<ActivityEntry> &activity)
{
    if (m_activity == activity)
        return;
    m_activity = activity;
    Q_EMIT activityChanged(m_activity);
}

void Overview::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged(m_loaded);
}
