/*
 * Shows a day as a button and lets the user pick another from a popup calendar. A pick only emits
 * picked() with the day in ISO form; the button keeps its text and date until setDay() is called.
 */
#include "views/planning/date_button.h"

#include "core/text/days.h"
#include "views/planning/schedule_style.h"
#include "views/theme/icon.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int calendarSize = 11;
constexpr int iconGap = 5;
constexpr int datePaddingX = 8;
constexpr int dateButtonHeight = 24;
constexpr qreal dateRadius = 6;

} // namespace

DateButton::DateButton(const ScheduleStyle &style, const QString &label, const std::optional<QString> &date,
                       QWidget *parent)
    : PaintedButton(parent), m_style(style), m_date(date)
{
    setText(label);
    setFont(style.small);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &DateButton::openCalendar);
}

void DateButton::setDay(const QString &label, const std::optional<QString> &date)
{
    m_date = date;
    setText(label);
}

// Null before the first opening and whenever the popup is closed.
QCalendarWidget *DateButton::calendar() const
{
    return m_popup && m_popup->isVisible() ? m_popup->findChild<QCalendarWidget *>() : nullptr;
}

void DateButton::openCalendar()
{
    // Built at the first click and reused; as a child of the button it is deleted with it.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(12, 12, 12, 12);
        auto *calendar = new QCalendarWidget;
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(calendar);
        // clicked, not selectionChanged: the day it opened on is picked too.
        const auto pick = [this](const QDate &day) {
            m_popup->hide();
            Q_EMIT picked(Days::iso(day));
        };
        connect(calendar, &QCalendarWidget::clicked, this, pick);
        // clicked comes from the mouse; activated adds the Enter key.
        connect(calendar, &QCalendarWidget::activated, this, pick);
    }
    // Without a date, or with one that can't be read, the calendar opens on today.
    const std::optional<QDateTime> day = m_date ? Days::date(*m_date) : std::nullopt;
    m_popup->findChild<QCalendarWidget *>()->setSelectedDate(day ? day->date() : QDate::currentDate());
    m_popup->adjustSize();
    // Opens 4 pixels under the button's lower left corner: at a height of 24, that is y = 28.
    m_popup->move(mapToGlobal(QPoint(0, height() + 4)));
    m_popup->show();
}

// A text 60 wide gives 16 + 11 + 5 + 60 = 92. paintEvent uses the same constants, so change both
// together.
QSize DateButton::sizeHint() const
{
    return {2 * datePaddingX + calendarSize + iconGap + fontMetrics().horizontalAdvance(text()), dateButtonHeight};
}

FocusRing DateButton::focusRing() const
{
    return {m_style.brandText, 1, dateRadius - 0.5};
}

void DateButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_style.line, 1));
    painter.setBrush(isHighlighted() ? QBrush(m_style.active) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), dateRadius, dateRadius);
    const QRect icon(datePaddingX, (height() - calendarSize) / 2, calendarSize, calendarSize);
    Icon::symbol(QStringLiteral("calendar"), m_style.page.ink, calendarSize).paint(&painter, icon);
    painter.setPen(m_style.page.ink);
    // QRect::right() is the last pixel inside, hence the + 1: the icon covers 8 to 18, and the
    // text starts at 24.
    painter.drawText(QRect(icon.right() + 1 + iconGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
