#pragma once

#include "core/homes/phases.h"
#include "views/homes/delivery/delivery_panel.h"

#include <QWidget>

class Theme;
class WidthSwitch;

namespace Homes::Delivery {

//! The mark of a phase's state: a green check (done), an amber ring on a tint
//! (revising, with a tip), a filled brand disc (current), a brand ring (started) or a
//! neutral ring (not begun). 18 across.
class PhaseDot : public QWidget
{
    Q_OBJECT
public:
    PhaseDot(Theme &theme, Homes::PhaseState state, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    Homes::PhaseState m_state;
};

//! The project's six phases as a strip of steps joined by connectors, side by side from
//! 600 wide inside its padding, else one under the other. A phase with a target opens it.
class PhaseTracker : public Block
{
    Q_OBJECT
public:
    explicit PhaseTracker(const Context &context, QWidget *parent = nullptr);
    //! Null before the first build.
    WidthSwitch *strip() const;

protected:
    QWidget *build() override;
};

} // namespace Homes::Delivery
