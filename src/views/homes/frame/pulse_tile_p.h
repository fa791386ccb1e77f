#pragma once

#include "core/rows/planning_rows.h"
#include "views/controls/painted_button.h"

#include <functional>

class QVBoxLayout;
class Theme;

namespace Homes {

//! One tile of the pulse row: its lines stacked in a panel-coloured card. A tile with
//! an action is a button whose border darkens under the pointer; one without never
//! highlights and ignores clicks.
class PulseTile : public PaintedButton
{
    Q_OBJECT
public:
    PulseTile(Theme &theme, QWidget *parent = nullptr);

    //! Replaces the lines; the tile takes them.
    void setLines(const QList<QWidget *> &lines);
    //! None: the tile does nothing when clicked.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    //! The texts of the tile's lines, in order, for reading it out.
    QStringList texts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QVBoxLayout *m_lines;
    std::function<void()> m_action;
};

//! The forecast pill of a release, or the pill of its status alone when the whole one
//! is wider than the room it gets.
class FittingPill : public QWidget
{
    Q_OBJECT
public:
    FittingPill(Theme &theme, const Forecast &forecast, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_full;
    QWidget *m_short;
};

//! The six phases as capsules of equal width: the ones before the current phase (or
//! done) in the brand's text colour, the current one at half of it, the rest plain.
class PhaseStrip : public QWidget
{
    Q_OBJECT
public:
    enum class Fill { past, current, ahead };

    PhaseStrip(Theme &theme, QList<Fill> fills, QWidget *parent = nullptr);
    const QList<Fill> &fills() const { return m_fills; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QList<Fill> m_fills;
};

} // namespace Homes
