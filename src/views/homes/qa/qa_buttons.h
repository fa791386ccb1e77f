#pragma once

#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <optional>

class Theme;

//! One half of a case's Pass / Fail pair: the title on the verdict's tint while `on`,
//! else ink under the pointer and muted at rest. An `on` half reads as checked to
//! assistive technology; a click never changes that, the caller decides.
class QAVerdictButton : public PaintedButton
{
    Q_OBJECT
public:
    QAVerdictButton(Theme &theme, const QString &title, bool on, Color::Token color, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    //! The colour the title is drawn in now.
    Color::Token tone() const;
    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    bool m_on;
    Color::Token m_color;
};

//! The action button of the verify pane, with an optional symbol before its title:
//! outlined, brand-filled (primary: faded while disabled) or bare (ghost); outline and
//! ghost take the hover fill under the pointer.
class QAButton : public PaintedButton
{
    Q_OBJECT
public:
    enum class Kind { outline, primary, ghost };

    QAButton(Theme &theme, const QString &title, const QString &icon, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    //! The fill drawn now; none for a ghost at rest and for the primary kind (brand).
    std::optional<Color::Token> fill() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QString m_icon;
    Kind m_kind;
};
