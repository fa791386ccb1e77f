#pragma once

#include <QLabel>
#include <QWidget>

struct ScheduleStyle;

//! A rounded card of the sprints and roadmap pages, painted from the style as it is
//! at each paint, so it follows the theme.
class ScheduleCard : public QWidget
{
public:
    enum class Look {
        plain,   //!< no fill, a line
        dashed,  //!< no fill, a dashed strong line
        form,    //!< the panel, outlined in the brand's text colour at half strength
    };
    ScheduleCard(const ScheduleStyle &style, Look look, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ScheduleStyle &m_style;
    Look m_look;
};

//! A note inside a dashed rounded box, \a padding from its edges.
class DashedNote : public QLabel
{
public:
    DashedNote(const ScheduleStyle &style, const QString &text, qreal radius, int padding);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ScheduleStyle &m_style;
    qreal m_radius;
};
