/*
 * Keeps a line, 1 high, along the top edge of a row, as a child widget that lets the mouse
 * through. It watches the row's events to follow its width and stay above its children. The static
 * paint() draws the same line with a caller's painter.
 */
#include "views/homes/eng_rule.h"

#include "views/theme/theme.h"

#include <QEvent>
#include <QPainter>

EngRule::EngRule(Theme &theme, QWidget *row, bool on)
    : QWidget(row)
    , m_theme(theme)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, row->width(), 1);
    setVisible(on);
    raise();
    row->installEventFilter(this);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void EngRule::paint(QPainter &painter, const QRect &row, const Theme &theme)
{
    painter.fillRect(QRect(row.left(), row.top(), row.width(), 1), theme.styles().colors[Color::Token::line]);
}

bool EngRule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), 1);
        // Children added to the row later would otherwise cover the rule.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    // The row's events are only observed here; the base filter lets them go on to the row.
    return QWidget::eventFilter(watched, event);
}

void EngRule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_theme);
}
