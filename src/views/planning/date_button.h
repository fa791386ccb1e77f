#pragma once

#include "views/controls/painted_button.h"

#include <optional>

class QCalendarWidget;
class QFrame;
struct ScheduleStyle;

//! A compact button with a calendar icon and a label that opens a calendar popup on
//! the current day (today when there is none or it is no day). A click on any day,
//! the one it opened on included, picks it as "yyyy-MM-dd" and closes the popup.
class DateButton : public PaintedButton
{
    Q_OBJECT
public:
    DateButton(const ScheduleStyle &style, const QString &label, const std::optional<QString> &date,
               QWidget *parent = nullptr);

    //! Shows \a label and opens the calendar on \a date from now on.
    void setDay(const QString &label, const std::optional<QString> &date);
    //! The calendar while the popup shows; null otherwise.
    QCalendarWidget *calendar() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void picked(const QString &day);

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void openCalendar();

    const ScheduleStyle &m_style;
    std::optional<QString> m_date;
    QFrame *m_popup = nullptr;
};
