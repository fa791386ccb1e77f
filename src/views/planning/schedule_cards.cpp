/*
 * Paints planning cards behind the widgets or text they hold, with the outline and fill picked by
 * the look given at construction.
 */
#include "views/planning/schedule_cards_p.h"

#include "views/planning/planning_style_p.h"
#include "views/planning/schedule_style.h"

ScheduleCard::ScheduleCard(const ScheduleStyle &style, Look look, QWidget *parent)
    : QWidget(parent), m_style(style), m_look(look)
{
}

void ScheduleCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    switch (m_look) {
    case Look::plain:
        PlanningStyle::paintCard(painter, rect(), QColor(), m_style.line, m_style.radius);
        break;
    case Look::dashed:
        PlanningStyle::paintCard(painter, rect(), QColor(), m_style.lineStrong, m_style.radius, true);
        break;
    case Look::form:
        PlanningStyle::paintCard(painter, rect(), m_style.panel, m_style.formOutline, m_style.radius);
        break;
    }
}

DashedNote::DashedNote(const ScheduleStyle &style, const QString &text, qreal radius, int padding)
    : QLabel(text), m_style(style), m_radius(radius)
{
    // Keeps any markup in the words from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setContentsMargins(padding, padding, padding, padding);
}

void DashedNote::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLabel paints, as a widget allows one active
        // painter at a time. The card goes first so the text lands on top.
        QPainter painter(this);
        PlanningStyle::paintCard(painter, rect(), QColor(), m_style.lineStrong, m_radius, true);
    }
    QLabel::paintEvent(event);
}
