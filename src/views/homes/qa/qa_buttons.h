#pragma once

#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

class Theme;

namespace Homes::Qa {

//! One half of a case's Pass / Fail pair: the title on the verdict's tint while `on`,
//! else ink under the pointer and muted at rest. An `on` half reads as checked to
//! assistive technology; a click never changes that, the caller decides.
class VerdictButton : public PaintedButton
{
    Q_OBJECT
public:
    VerdictButton(Theme &theme, const QString &title, bool on, Color::Token color, QWidget *parent = nullptr);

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

} // namespace Homes::Qa
