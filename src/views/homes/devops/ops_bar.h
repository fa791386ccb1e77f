#pragma once

#include "views/stories/progress_bar.h"
#include "views/stories/story_styles.h"

#include <QPropertyAnimation>

class Theme;

//! The release checklist's bar: the shared progress bar, 6 high, its fill in green on
//! the active track, easing out to a new fraction over half a second.
class OpsBar : public ProgressBar
{
    Q_OBJECT
    Q_PROPERTY(qreal shown READ shown WRITE setShown)
public:
    explicit OpsBar(Theme &theme, QWidget *parent = nullptr);

    //! The share done, drawn clamped to 0…1.
    qreal fraction() const { return m_fraction; }
    void setFraction(qreal fraction);
    //! The fraction drawn now, on its way to fraction().
    qreal shown() const { return m_shown; }
    void setShown(qreal shown);

private:
    void restyle();

    Theme &m_theme;
    ProgressBarStyle m_look;
    qreal m_fraction = 0;
    qreal m_shown = 0;
    QPropertyAnimation m_animation;
};
