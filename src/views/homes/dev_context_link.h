#pragma once

#include "views/controls/painted_button.h"

class Theme;

//! A link of the story detail's context block: the title in monospace on one line, cut
//! at its end; ink and underlined under the pointer, else the secondary text colour.
class DevContextLink : public PaintedButton
{
    Q_OBJECT
public:
    DevContextLink(Theme &theme, const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};
