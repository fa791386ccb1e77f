/*
 * Fills its own rectangle with one colour, either as a layout item or as an overlay. An overlay
 * made by over() is a child of the row outside its layout, so it watches the row's events to keep
 * its width and its place on top.
 */
#include "views/controls/rule.h"

#include <QEvent>
#include <QPainter>

Rule::Rule(const RuleStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setFixedHeight(style.thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

Rule *Rule::over(const RuleStyle &style, QWidget *row, bool shown)
{
    auto *rule = new Rule(style, row);
    rule->setAttribute(Qt::WA_TransparentForMouseEvents);
    rule->setGeometry(0, 0, row->width(), style.thickness);
    rule->setVisible(shown);
    rule->raise();
    // The row owns the rule and is also what it watches; rules made with the constructor alone
    // install no filter.
    row->installEventFilter(rule);
    return rule;
}

void Rule::setColor(const QColor &color)
{
    if (m_style.color == color)
        return;
    m_style.color = color;
    update();
}

bool Rule::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed here, so the row still gets it.
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), m_style.thickness);
        // Children added to the row later would otherwise cover the rule.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void Rule::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.color);
}
