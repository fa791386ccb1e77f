#pragma once

#include "views/theme/tokens.h"
#include "views/welcome/welcome_step.h"

#include <QList>
#include <QWidget>

class StepMarker;

//! The welcome flow's three step markers ("Workspace", "Team", "First project") joined
//! by short lines, painted from the current step alone. Every label shows while the
//! row fits its width; otherwise only the current step's. Each marker is one
//! accessible element named by its label and its state.
class WelcomeProgress : public QWidget
{
    Q_OBJECT
public:
    enum class State { done, current, coming };

    //! `colors` are read at every paint.
    WelcomeProgress(const Tokens &colors, WelcomeStep step, QWidget *parent = nullptr);

    WelcomeStep step() const { return m_step; }
    void setStep(WelcomeStep step);

    //! The marker groups in order.
    QList<QWidget *> markers() const;
    State state(int index) const;
    bool labelShown(int index) const;
    //! The colour of the line leading to the marker at `index` (1 or 2).
    Color::Token lineColor(int index) const;

    //! Every label shown.
    QSize sizeHint() const override;
    //! Only the current label shown.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int at() const;
    int rowWidth(bool all) const;
    void place();

    const Tokens &m_colors;
    WelcomeStep m_step;
    QList<StepMarker *> m_markers;
};
